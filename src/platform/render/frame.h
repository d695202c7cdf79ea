#pragma once
/// One frame as data for the graphics side: views, instance batches, hole openings, sprites (particles
/// and world texts) and the interface, built from a world by `FrameBuilder` on the processor.
///
/// Batches group the instances of one mesh and one pass seen by one view, so the number of draw calls
/// follows the number of mesh kinds, not the number of items. What a view cannot see (outside its
/// frustum, or beyond the cull distance where fog has swallowed it) is left out of its batches. Every vector
/// is reused from frame to frame: after the first frames building allocates nothing.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/camera/camera.h"
#include "platform/core/math.h"

#include "platform/render/glyph_atlas.h"

namespace sinkhole {
class World;
class ParticleEffect;
} // namespace sinkhole

namespace sinkhole::render {

class MeshLibrary;
class GlyphAtlas;

struct InstanceData {
    Mat4 model{1};
    Color color;
};

/// Ground first (the openings cut it), then the opaque rest, then the see-through. `Caster` is drawn
/// into the shadow map only: the opaque items inside the light's box, with their coarser meshes.
enum class Pass : uint8_t { Ground, Opaque, Transparent, Caster, Count };

struct Batch {
    int mesh = 0;
    Pass pass = Pass::Opaque;
    uint32_t first = 0; ///< into `FrameDraw::instances`
    uint32_t count = 0;
};

struct HoleDraw {
    Mat4 opening{1}; ///< the unit disc scaled to the opening, at the hole
    Mat4 pit{1};     ///< the unit pit scaled to radius and depth
    Color color;
};

/// A vertex of a sprite triangle. World sprites are placed at `position` plus `offset` along the view's
/// right and up (camera-facing particles; world texts keep offset 0); interface vertices are pixels.
struct SpriteVertex {
    Vec3 position{0};
    Vec2 offset{0};
    Vec2 uv{0};
    Color color;
    /// 0: coverage from the atlas; 1: a soft round particle from `uv` (0 to 1 across the quad);
    /// `kBlobSprite`: the same with a harder edge (a blob shadow).
    float kind = 0;
};
inline constexpr float kBlobSprite = 2;

/// How items cast shadows on the ground.
enum class ShadowKind : uint8_t {
    None,
    /// A depth map seen from the light: exact shapes, on everything opaque. On a software renderer its
    /// lookup in every lit pixel costs more than drawing the map.
    Map,
    /// A soft dark ellipse on the ground under each opaque item, stretched from the item's foot to
    /// where the light throws its top: no map and no lookups, only the blobs' own pixels.
    Blobs,
};

struct ShadowSetup {
    ShadowKind kind = ShadowKind::None;
    Vec3 lightDirection{0, -1, 0}; ///< the way the light travels
    /// Map: the light's box, this many units across and centred half of it ahead of the eye.
    /// Blobs: items farther than this from the eye cast none.
    float distance = 50;
    /// Blobs: the share of the ground's light a blob takes away at its middle.
    float darkness = 0.5f;
};

struct ViewDraw {
    Mat4 view{1}, projection{1};
    Vec3 eye{0}, forward{0, 0, 1};
    CameraClear clear = CameraClear::Color;
    Color background;
    /// The directional light's box for this view's shadow map (`ShadowKind::Map`).
    Mat4 lightViewProjection{1};
    /// This view's batches: `FrameDraw::batches[firstBatch .. firstBatch + batchCount)`.
    uint32_t firstBatch = 0, batchCount = 0;
    /// This view's blob shadows: `FrameDraw::blobs[firstBlob .. firstBlob + blobCount)`, vertices.
    uint32_t firstBlob = 0, blobCount = 0;
};

struct FrameDraw {
    int width = 0, height = 0;   ///< pixels
    std::vector<ViewDraw> views; ///< in drawing order (camera depth)
    std::vector<InstanceData> instances;
    std::vector<Batch> batches; ///< grouped by view
    int culled = 0;             ///< instances left out of a view's batches
    std::vector<HoleDraw> holes;
    std::vector<SpriteVertex> worldSprites; ///< triangles
    std::vector<SpriteVertex> blobs;        ///< triangles on the ground, grouped by view
    std::vector<SpriteVertex> interface;    ///< triangles, pixels, back to front
};

/// Lines drawn over everything at the top left (the debug overlay), or none; and a card over the
/// dimmed screen (the window's pause), its first line as a title and the rest below it, or none.
struct OverlayText {
    bool enabled = false;
    std::vector<std::string> lines;
    std::vector<std::string> card;
};

class FrameBuilder {
public:
    /// Both must outlive the builder; `atlas` may be null (then no text is built).
    FrameBuilder(MeshLibrary& meshes, const GlyphAtlas* atlas);
    /// Fills `out` from the world's cameras, renderers, openings, effects, texts, interface and advert.
    void Build(World& world, int width, int height, FrameDraw& out, const OverlayText* overlay = nullptr);
    /// World units from the eye beyond which a whole object is left out (the end of the fog); the
    /// default culls by the frustum only.
    void SetCullDistance(float units) { cullDistance_ = units; }
    /// Items whose bounding sphere spans fewer pixels across than this draw with the coarser mesh.
    void SetLowDetailPixels(float pixels) { lowDetailPixels_ = pixels; }
    /// With a map, each view gets the light's box and the opaque items it keeps that reach into the
    /// box become its `Pass::Caster` batches; with blobs, each such item standing on (or above) the
    /// ground within the distance gets a blob. The default is no shadows.
    void SetShadows(const ShadowSetup& setup) { shadows_ = setup; }

private:
    /// One walk of the active objects for the components that keep no list of their own.
    void CollectSceneComponents(World& world);
    void BuildViews(World& world, FrameDraw& out);
    void BuildInstances(World& world, FrameDraw& out);
    void GatherCandidates(World& world);
    void BatchView(ViewDraw& view, FrameDraw& out);
    void BuildHoles(World& world, FrameDraw& out);
    void BuildParticles(World& world, FrameDraw& out);
    void BuildWorldTexts(World& world, FrameDraw& out);
    void BuildInterface(World& world, FrameDraw& out);
    void BuildAdvert(World& world, FrameDraw& out);
    void BuildCard(const std::vector<std::string>& lines, FrameDraw& out);
    void BuildOverlay(const OverlayText& overlay, FrameDraw& out);
    /// Appends the quads of `text` to `out`, each corner taken through `place` (text units to output).
    template <class Place>
    void AddText(std::string_view text, float size, float align, Color color, std::vector<SpriteVertex>& out,
                 Place place);
    void AddRect(Vec2 min, Vec2 max, Color color, std::vector<SpriteVertex>& out) const;

    MeshLibrary& meshes_;
    const GlyphAtlas* atlas_;
    struct Candidate {
        InstanceData data;
        Vec3 centre;  ///< of the bounding sphere and box, world units
        float radius; ///< of the bounding sphere, world units
        Vec3 half;    ///< half the world-aligned bounding box
        int mesh;
        int pass;
    };
    std::vector<Candidate> candidates_;              ///< the visible renderers of this frame
    std::vector<std::pair<float, uint32_t>> kept_;   ///< a view's candidates: distance, index
    std::vector<std::vector<InstanceData>> buckets_; ///< per mesh and pass, refilled per view
    float cullDistance_ = 1e30f;
    float lowDetailPixels_ = 60;
    ShadowSetup shadows_;
    /// The tops of this frame's ground pieces (world-aligned boxes), where blobs lie.
    struct GroundTop {
        Vec2 min, max; ///< x and z
        float top;
    };
    std::vector<GroundTop> grounds_;
    void AddBlob(const Candidate& c, std::vector<SpriteVertex>& out) const;
    std::vector<GlyphQuad> glyphs_;
    std::vector<ParticleEffect*> effects_;
    std::vector<const Camera*> cameras_;
};

} // namespace sinkhole::render

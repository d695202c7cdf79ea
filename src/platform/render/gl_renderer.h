#pragma once
/// The OpenGL 3.3 core renderer: draws a world's frame into the current framebuffer (the window's, or
/// an offscreen one for pictures). Needs a current GL context (see `gl_context.h`).
///
/// What it draws, in order, for each enabled camera by depth: the clear the camera asks for; the
/// shadow map of the directional light; the ground, then the hole openings cut out of it with the
/// stencil buffer and their dark pits; every other mesh renderer, instanced per mesh kind (draw calls
/// do not grow with the number of items); see-through renderers; particles as camera-facing quads and
/// texts in the world. Then, once, the interface (images, fill bars, texts, buttons with a pressed
/// look), the advert card when one shows, and the debug overlay when it is on.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/result.h"
#include "platform/render/frame.h"
#include "platform/render/pass_timer.h"

namespace sinkhole {
class World;
}

namespace sinkhole::render {

/// Light, fog and shadows; the defaults are the documented ones (docs/rendering.md).
struct RenderSettings {
    /// Direction the light travels (need not be normalised).
    Vec3 lightDirection{-0.35f, -1.0f, 0.45f};
    Color lightColor{0.68f, 0.66f, 0.6f, 1};
    Color ambientColor{0.44f, 0.46f, 0.54f, 1};
    /// Distance fog towards the camera's background colour, world units from the eye; off when
    /// `fogEnd` <= `fogStart`.
    float fogStart = 45;
    float fogEnd = 160;
    /// Blobs by default: on a software renderer the map's lookups are about a third of a frame.
    ShadowKind shadows = ShadowKind::Blobs;
    /// Pixels across the shadow map. On a software renderer the map's pixels and its lookups are most
    /// of what shadows cost: 1024 covers the 50 units at 5 cm a texel.
    int shadowMapSize = 1024;
    /// Filtered lookups of the map per lit pixel: 1 (a 2 x 2 comparison) or 4 (a softer edge, about
    /// four times the lookups).
    int shadowTaps = 1;
    /// World units covered by the shadow map, centred ahead of the camera; with blobs, how far from
    /// the eye items cast them.
    float shadowDistance = 50;
    /// A TrueType file for texts; empty: `FindFont` decides.
    std::filesystem::path fontFile;
    /// How the passes of a frame are timed (`RenderStats::passMicros`).
    /// Off by default: on Mesa's software renderer every query splits the frame's deferred drawing.
    PassTiming passTiming = PassTiming::Off;
};

/// Figures of the last frame.
struct RenderStats {
    int drawCalls = 0;
    int batches = 0;
    int instances = 0;
    int views = 0;
    int64_t triangles = 0;
    double buildMicros = 0;  ///< processor time turning the world into draw data
    double submitMicros = 0; ///< processor time issuing the draw data to OpenGL
    /// Graphics time per pass of a recent frame (a few frames old with timer queries), summed over the
    /// views; `passesMeasured` is false until the first figures are in or while timing is off.
    PassMicros passMicros{};
    bool passesMeasured = false;
};

class GlRenderer {
public:
    /// Compiles the shaders and builds the meshes in the current context; fails with one line when the
    /// context cannot do it. A missing font is not fatal: texts are then left out
    /// and `fontProblem()` says why.
    static Result<std::unique_ptr<GlRenderer>> Create(const RenderSettings& settings);
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    /// Builds and draws one frame of `world` at `width` x `height` pixels into the bound framebuffer.
    void Render(World& world, int width, int height);
    /// The two halves of `Render`, for measuring them apart.
    const FrameDraw& Build(World& world, int width, int height);
    void Submit(const FrameDraw& frame);

    /// Reads the bound framebuffer: RGBA rows, top row first.
    std::vector<uint8_t> ReadPixels(int width, int height) const;

    const RenderStats& stats() const { return stats_; }
    OverlayText& overlay() { return overlay_; }
    const std::string& fontProblem() const { return fontProblem_; }
    RenderSettings& settings() { return settings_; }

private:
    struct Gl;
    explicit GlRenderer(const RenderSettings& settings);
    // The passes of one frame, in the order Submit runs them.
    void DrawView(const FrameDraw& f, const ViewDraw& view, bool first, unsigned target);
    void DrawShadows(const FrameDraw& f, const ViewDraw& view, unsigned target);
    void BeginView(const FrameDraw& f, const ViewDraw& view, bool first, const Mat4& viewProjection,
                   bool shadows);
    void CutHoles(const FrameDraw& f, const Mat4& viewProjection);
    void DrawWorldSprites(const FrameDraw& f, const ViewDraw& view, const Mat4& viewProjection);
    void DrawBlobs(const FrameDraw& f, const ViewDraw& view, const Mat4& viewProjection);
    /// The sprite program set up for a view's world (camera-facing quads, fog, the atlas).
    void UseSprites(const ViewDraw& view, const Mat4& viewProjection);
    ShadowSetup Shadows() const;
    void DrawInterface(const FrameDraw& f);
    void DrawBatches(const FrameDraw& f, const ViewDraw& view, Pass pass);
    void DrawMesh(int meshId, uint32_t first, uint32_t count);
    RenderSettings settings_;
    std::unique_ptr<Gl> gl_;
    FrameDraw frame_;
    OverlayText overlay_;
    RenderStats stats_;
    PassTimer passTimer_;
    std::string fontProblem_;
};

} // namespace sinkhole::render

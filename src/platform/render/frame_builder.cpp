// Building a frame's draw data from the world: no graphics calls, no allocation once warmed up.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/object.h"
#include "platform/core/reflect.h"
#include "platform/core/world.h"
#include "platform/fx/fx.h"
#include "platform/render/frame.h"
#include "platform/render/mesh_library.h"
#include "platform/render/renderer.h"
#include "platform/services/services.h"
#include "platform/ui/ui.h"

namespace sinkhole::render {

namespace {
// Turns the world's active cameras, visible renderers, hole openings, particles, texts and
// interface into flat arrays in a `FrameDraw`. `Build` empties the output and then runs the stages
// in a fixed order: the scene walk fills `cameras_` and `effects_`, views come from the cameras,
// and batches are made per view from `candidates_`. Member vectors such as `candidates_`, `kept_`,
// `buckets_` and `glyphs_` are scratch space shared between stages, so one builder cannot run two
// builds at once. Interface triangles are drawn in the order they are appended, so later stages
// cover earlier ones.
constexpr int kPasses = static_cast<int>(Pass::Count);

// Fractions of a block's width and height (from the top) at which an alignment anchors it.
Vec2 AlignmentAnchor(TextAlignment a) {
    // Relies on the enum counting its nine anchors row by row from the top left. Value 5 is column
    // 2, row 1, which gives (1, 0.5): right edge, half way down. The division by 3 must stay an
    // integer one to yield the row.
    const int i = static_cast<int>(a);
    return {static_cast<float>(i % 3) * 0.5f, static_cast<float>(i / 3) * 0.5f};
}

Color Darker(Color c, float f) {
    return {c.r * f, c.g * f, c.b * f, c.a};
}

// The six planes of a clip volume (OpenGL depth, -w to w) from the rows of its view-projection,
// normalised, facing inwards; for a perspective frustum and an orthographic box alike.
struct ClipPlanes {
    Vec4 planes[6];
    // A point is inside when -w <= x <= w, and likewise for y and z, so `w + row` and `w - row`
    // are both non-negative there. glm stores columns first, hence `vp[column][row]` to pick out a
    // row.
    explicit ClipPlanes(const Mat4& vp) {
        const Vec4 w(vp[0][3], vp[1][3], vp[2][3], vp[3][3]);
        for (int i = 0; i < 3; ++i) {
            const Vec4 row(vp[0][i], vp[1][i], vp[2][i], vp[3][i]);
            planes[2 * i] = w + row;
            planes[2 * i + 1] = w - row;
        }
        // Dividing the whole plane by the length of its normal makes the dot product in `Reaches`
        // a distance in world units, which can be compared with a radius.
        for (Vec4& p : planes)
            p /= glm::length(Vec3(p));
    }
    /// Whether a sphere reaches into the volume grown by `margin`.
    bool Reaches(Vec3 centre, float radius, float margin = 0) const {
        // Planes are tested one by one, so a sphere near a corner may pass although it lies
        // outside, but one that touches the volume is not rejected. With radius 1 and margin 2,
        // the centre must be more than 3 units behind a plane to fail.
        for (const Vec4& p : planes)
            if (glm::dot(Vec3(p), centre) + p.w < -radius - margin) return false;
        return true;
    }
};

// The light's box sits ahead of the camera, where the eye spends its attention.
Mat4 LightBox(Vec3 eye, Vec3 forward, Vec3 lightDirection, float distance) {
    // The direction must not be zero. For a distance of 50, `reach` is 25: the box is centred 25
    // units ahead of the eye, the light's viewpoint sits 75 units back from that centre, and the
    // depth range of 0 to 150 puts the centre in its middle.
    const Vec3 light = glm::normalize(lightDirection);
    const float reach = distance * 0.5f;
    const Vec3 centre = eye + forward * reach;
    // `lookAt` needs an up vector that is not parallel to the view direction, so a nearly vertical
    // light switches to the z axis.
    const Vec3 up = std::abs(light.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
    const Mat4 lightView = glm::lookAt(centre - light * reach * 3.0f, centre, up);
    return glm::ortho(-reach, reach, -reach, reach, 0.0f, reach * 6.0f) * lightView;
}
} // namespace

FrameBuilder::FrameBuilder(MeshLibrary& meshes, const GlyphAtlas* atlas) : meshes_(meshes), atlas_(atlas) {}

void FrameBuilder::Build(World& world, int width, int height, FrameDraw& out, const OverlayText* overlay) {
    out.width = width;
    out.height = height;
    // Clearing keeps each vector's capacity, which is what lets later frames reuse the memory.
    out.views.clear();
    out.instances.clear();
    out.batches.clear();
    out.holes.clear();
    out.worldSprites.clear();
    out.blobs.clear();
    out.interface.clear();
    out.culled = 0;
    CollectSceneComponents(world);
    BuildViews(world, out);
    BuildInstances(world, out);
    BuildHoles(world, out);
    BuildParticles(world, out);
    // `BuildWorldTexts`, `BuildCard` and `BuildOverlay` use `atlas_` without checking it, so the
    // null test has to stay at these calls. `BuildInterface` and `BuildAdvert` test it themselves,
    // because they still draw rectangles without an atlas.
    if (atlas_) BuildWorldTexts(world, out);
    BuildInterface(world, out);
    BuildAdvert(world, out);
    if (overlay && !overlay->card.empty() && atlas_) BuildCard(overlay->card, out);
    if (overlay && overlay->enabled && atlas_) BuildOverlay(*overlay, out);
}

void FrameBuilder::CollectSceneComponents(World& world) {
    effects_.clear();
    cameras_.clear();
    const TypeInfo* cameraType = &TypeOf<Camera>();
    const TypeInfo* effectType = &TypeOf<ParticleEffect>();
    // Comparing type records is far cheaper than a cast per component, and the walk skips inactive
    // subtrees whole.
    auto visit = [&](auto&& self, const GameObject& o) -> void {
        // Returning before the children are visited drops the whole subtree of an inactive object
        // or one waiting to be destroyed.
        if (!o.activeInHierarchy() || o.destroyPending()) return;
        for (const auto& c : o.components()) {
            const TypeInfo* t = &c->type();
            if (t == cameraType && c->enabled())
                cameras_.push_back(static_cast<const Camera*>(c.get()));
            else if (t == effectType && c->enabled())
                effects_.push_back(static_cast<ParticleEffect*>(c.get()));
        }
        for (const Transform* child : o.transform().children())
            self(self, child->gameObject());
    };
    // A lambda cannot name itself, so it is handed in as its own first argument to recurse.
    for (const GameObject* root : world.roots())
        visit(visit, *root);
}

void FrameBuilder::BuildViews(World&, FrameDraw& out) {
    // A stable sort leaves cameras of equal depth in the order of the scene walk, so their drawing
    // order does not flip between frames.
    std::stable_sort(cameras_.begin(), cameras_.end(),
                     [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    const float aspect =
        out.height > 0 ? static_cast<float>(out.width) / static_cast<float>(out.height) : 1.0f;
    for (const Camera* c : cameras_) {
        ViewDraw v;
        v.view = c->ViewMatrix();
        v.projection = c->ProjectionMatrix(aspect);
        v.eye = c->transform().position();
        v.forward = c->transform().forward();
        v.clear = c->clearFlags;
        v.background = c->backgroundColor;
        out.views.push_back(v);
    }
}

void FrameBuilder::GatherCandidates(World& world) {
    static const TagId groundTag = InternTag("Ground");
    const RenderScene* scene = world.Find<RenderScene>();
    // Emptied before the early return, so a world without a render scene does not draw the
    // previous frame's items or throw blobs on its ground.
    candidates_.clear();
    grounds_.clear();
    if (!scene) return;
    for (MeshRenderer* r : scene->meshes()) {
        if (!r->isVisible()) continue;
        // The resolved id is cached on the renderer together with the name it came from. Changing
        // `mesh` makes the two names differ and triggers a new lookup; otherwise a non-negative id
        // is reused, which also keeps the warning from repeating every frame.
        if (r->resolvedMeshId < 0 || r->resolvedMesh != r->mesh) {
            bool known = true;
            r->resolvedMeshId = meshes_.Resolve(r->mesh, &known);
            r->resolvedMesh = r->mesh;
            if (!known)
                world.log.Warning("MeshRenderer on '" + r->gameObject().name() + "': no mesh named '" +
                                  r->mesh + "'; drawing a box");
        }
        const Material* m = r->drawnMaterial(0);
        const Color color = m ? m->color : Color{};
        const bool ground = r->cutByHoles || r->gameObject().CompareTag(groundTag);
        // Being ground takes precedence over transparency: a piece cut by holes with alpha 0.5
        // still goes to `Pass::Ground`. Other items count as opaque from alpha 0.999 up.
        const Pass pass = ground ? Pass::Ground : color.a < 0.999f ? Pass::Transparent : Pass::Opaque;
        const Mat4& model = r->transform().localToWorld();
        const MeshData& mesh = meshes_.mesh(r->resolvedMeshId);
        const Vec3 localCentre = (mesh.boundsMin + mesh.boundsMax) * 0.5f;
        const float localRadius = glm::length(mesh.boundsMax - mesh.boundsMin) * 0.5f;
        // The longest of the model's three axes scales the radius, so the sphere still encloses a
        // mesh stretched unevenly. Scales of 1, 3 and 2 turn a local radius of 0.5 into 1.5.
        const float scale =
            std::max({glm::length(Vec3(model[0])), glm::length(Vec3(model[1])), glm::length(Vec3(model[2]))});
        // The world-aligned box around the rotated and scaled local one.
        const Vec3 localHalf = (mesh.boundsMax - mesh.boundsMin) * 0.5f;
        // Adding the absolute values of the rotated axes gives the box's reach along each world
        // axis. A unit cube turned 45 degrees about y reaches 0.707 * 0.5 + 0.707 * 0.5 = 0.707 in
        // x.
        const glm::mat3 axes(model);
        const Vec3 half = glm::abs(axes[0]) * localHalf.x + glm::abs(axes[1]) * localHalf.y +
                          glm::abs(axes[2]) * localHalf.z;
        const Vec3 centre(model * Vec4(localCentre, 1));
        candidates_.push_back(
            {{model, color}, centre, localRadius * scale, half, r->resolvedMeshId, static_cast<int>(pass)});
        // The recorded top is that of the world-aligned box, so a tilted ground piece counts as
        // level at its highest point.
        if (pass == Pass::Ground)
            grounds_.push_back({Vec2(centre.x - half.x, centre.z - half.z),
                                Vec2(centre.x + half.x, centre.z + half.z), centre.y + half.y});
    }
}

void FrameBuilder::BuildInstances(World& world, FrameDraw& out) {
    GatherCandidates(world);
    if (candidates_.empty() && !world.Find<RenderScene>()) return;
    // One bucket per pair of mesh and pass, at `mesh * kPasses + pass`: with four passes, mesh 3
    // in the opaque pass is bucket 13. The array only grows, so the buckets keep their memory.
    if (buckets_.size() < static_cast<size_t>(meshes_.count() * kPasses))
        buckets_.resize(static_cast<size_t>(meshes_.count() * kPasses));
    for (ViewDraw& view : out.views)
        BatchView(view, out);
}

// What one view sees of the candidates, culled and sorted into batches by mesh and pass.
void FrameBuilder::BatchView(ViewDraw& view, FrameDraw& out) {
    // The frustum is pushed out a little so that casters just outside the view keep their shadows in it.
    const ClipPlanes frustum(view.projection * view.view);
    const bool casters = shadows_.kind == ShadowKind::Map, blobs = shadows_.kind == ShadowKind::Blobs;
    if (casters)
        view.lightViewProjection =
            LightBox(view.eye, view.forward, shadows_.lightDirection, shadows_.distance);
    view.firstBlob = static_cast<uint32_t>(out.blobs.size());
    // Without a shadow map this is built from the view's default matrix and is not consulted,
    // since `casters` is tested first in `place`.
    const ClipPlanes lightBox(view.lightViewProjection);
    for (auto& bucket : buckets_)
        bucket.clear();
    // Pixels across per unit of radius at unit distance: the projection's focal length.
    const float pixelsPerRadius = view.projection[1][1] * static_cast<float>(out.height);
    constexpr int opaque = static_cast<int>(Pass::Opaque), transparent = static_cast<int>(Pass::Transparent),
                  caster = static_cast<int>(Pass::Caster);
    auto place = [&](const Candidate& c, float distance) {
        // Compares the projected diameter with the limit, multiplied out to avoid a division. With
        // a focal length of 1.73 and 1080 pixels of height, a radius of 0.5 spans about 47 pixels
        // at distance 20, under the default 60, and about 93 at distance 10. An eye inside the
        // sphere always gets the full mesh.
        const bool small = distance > c.radius && c.radius * pixelsPerRadius < lowDetailPixels_ * distance;
        const int mesh = small ? meshes_.lowDetail(c.mesh) : c.mesh;
        buckets_[static_cast<size_t>(mesh * kPasses + c.pass)].push_back(c.data);
        // The map's texels are centimetres across: the coarser mesh casts the same shadow.
        if (casters && c.pass == opaque && lightBox.Reaches(c.centre, c.radius))
            buckets_[static_cast<size_t>(meshes_.lowDetail(c.mesh) * kPasses + caster)].push_back(c.data);
        if (blobs && c.pass == opaque && distance <= shadows_.distance) AddBlob(c, out.blobs);
    };
    kept_.clear();
    for (uint32_t i = 0; i < candidates_.size(); ++i) {
        const Candidate& c = candidates_[i];
        const float distance = glm::distance(c.centre, view.eye);
        // The radius is subtracted so that a large object stays until its nearest point is out of
        // range: at distance 110 with radius 20 it survives a cull distance of 100.
        if (distance - c.radius > cullDistance_ || !frustum.Reaches(c.centre, c.radius, 2.0f)) {
            // Counted per view, so an object missed by two cameras adds two.
            ++out.culled;
            continue;
        }
        // Transparent items can be placed before the opaque ones are sorted because they land in
        // buckets of their own pass, which are written out later.
        if (c.pass == transparent)
            place(c, distance); // in the scene's order
        else
            kept_.push_back({distance, i});
    }
    // The ground and the opaque items near to far: what is drawn first hides what lies behind it
    // before that is shaded (the road over the grass, items over the road).
    std::sort(kept_.begin(), kept_.end());
    for (const auto& [distance, index] : kept_)
        place(candidates_[index], distance);
    view.firstBatch = static_cast<uint32_t>(out.batches.size());
    // Passes form the outer loop, so a view's batches follow the order of the `Pass` enum. Within
    // a pass they follow the mesh id, so near to far holds inside a batch, not across batches.
    for (int pass = 0; pass < kPasses; ++pass)
        for (int mesh = 0; mesh < meshes_.count(); ++mesh) {
            const auto& bucket = buckets_[static_cast<size_t>(mesh * kPasses + pass)];
            if (bucket.empty()) continue;
            // `first` is read from the size of `instances`, so the batch must be pushed before its
            // instances are appended.
            out.batches.push_back({mesh, static_cast<Pass>(pass), static_cast<uint32_t>(out.instances.size()),
                                   static_cast<uint32_t>(bucket.size())});
            out.instances.insert(out.instances.end(), bucket.begin(), bucket.end());
        }
    view.batchCount = static_cast<uint32_t>(out.batches.size()) - view.firstBatch;
    view.blobCount = static_cast<uint32_t>(out.blobs.size()) - view.firstBlob;
}

// An ellipse on the highest ground top under the item's middle that is not above its foot, from the
// foot's shadow to the top's, as wide as the item. None for an item with no ground under it (one
// sinking into an opening, or off the ground) or a light that does not come down.
void FrameBuilder::AddBlob(const Candidate& c, std::vector<SpriteVertex>& out) const {
    const Vec3 light = glm::normalize(shadows_.lightDirection);
    // Besides rejecting a rising light, this bounds the division by `-light.y` below: the drift
    // stays under about 20 units per unit of height.
    if (light.y > -0.05f) return;
    const float foot = c.centre.y - c.half.y, top = c.centre.y + c.half.y;
    constexpr float kResting = 0.05f; // an item may sit a little into the ground
    constexpr float kFlat = 0.15f;
    float ground = -1e30f;
    for (const GroundTop& g : grounds_)
        if (g.top > ground && g.top <= foot + kResting && c.centre.x >= g.min.x && c.centre.x <= g.max.x &&
            c.centre.z >= g.min.y && c.centre.z <= g.max.y)
            ground = g.top;
    if (ground == -1e30f) return;
    // Something lying flat hides its own shadow.
    if (top - ground < kFlat) return;
    // Where the light throws a point of the item's axis onto the ground, per unit of height.
    const Vec2 drift = Vec2(light.x, light.z) / -light.y;
    // For a light of (0.6, -0.8, 0) the drift is 0.75 in x, so an item 2 units tall standing on
    // the ground has its blob's axis run from its middle to 1.5 units beside it. The clamp covers
    // a foot slightly below the ground.
    const Vec2 middle(c.centre.x, c.centre.z);
    const Vec2 from = middle + drift * std::max(foot - ground, 0.0f), to = middle + drift * (top - ground);
    const float length = glm::length(to - from);
    // A light straight from above gives an axis of no length; the x axis then stands in, which
    // avoids dividing by zero.
    const Vec2 along = length > 1e-4f ? (to - from) / length : Vec2(1, 0), across(-along.y, along.x);
    // The item's box seen along and across the shadow: a thin ring standing up casts a thin blob.
    const float deep = std::abs(along.x) * c.half.x + std::abs(along.y) * c.half.z;
    const float wide = std::abs(across.x) * c.half.x + std::abs(across.y) * c.half.z;
    const Vec2 back = from - along * deep, front = to + along * deep;
    const float y = ground + 0.01f; // above the ground's depth, under anything standing on it
    // Something up in the air casts a fainter blob, the more so the smaller it is.
    const float lift = std::max(foot - ground, 0.0f);
    // A resting item gets the full darkness. With its foot 1 unit up and a half width of 0.5, the
    // divisor is 1 + 2 = 3, so a darkness of 0.5 drops to about 0.17.
    const Color shade{0, 0, 0, shadows_.darkness / (1 + lift / std::max(wide, 0.05f))};
    const auto at = [&](Vec2 p) { return Vec3(p.x, y, p.y); };
    const SpriteVertex a{at(back - across * wide), {}, {0, 0}, shade, kBlobSprite};
    const SpriteVertex b{at(front - across * wide), {}, {1, 0}, shade, kBlobSprite};
    const SpriteVertex d{at(front + across * wide), {}, {1, 1}, shade, kBlobSprite};
    const SpriteVertex e{at(back + across * wide), {}, {0, 1}, shade, kBlobSprite};
    out.insert(out.end(), {a, b, d, a, d, e});
}

void FrameBuilder::BuildHoles(World& world, FrameDraw& out) {
    const RenderScene* scene = world.Find<RenderScene>();
    if (!scene) return;
    for (const HoleOpening* h : scene->holes()) {
        if (!h->gameObject().activeInHierarchy() || h->radius <= 0) continue;
        const Mat4& m = h->transform().localToWorld();
        const float depth = std::max(h->depth, 0.01f);
        // The opening is scaled by the diameter and the pit by the radius: a radius of 3 gives 6
        // and 3. Depth is held at 0.01 or more so the pit's matrix does not collapse to a plane.
        out.holes.push_back({m * glm::scale(Mat4(1), Vec3(2 * h->radius, 1, 2 * h->radius)),
                             m * glm::scale(Mat4(1), Vec3(h->radius, depth, h->radius)), h->color});
    }
}

void FrameBuilder::BuildParticles(World&, FrameDraw& out) {
    static constexpr Vec2 kCorners[6] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f},
                                         {-0.5f, -0.5f}, {0.5f, 0.5f},  {-0.5f, 0.5f}};
    for (const ParticleEffect* e : effects_)
        for (const Particle& p : e->particles()) {
            // The six vertices share one position and differ in offset, so the quad can be turned
            // to each view later. For size 2, the corner at -0.5 gets offset -1 and uv 0.
            const Vec3 at = e->WorldPosition(p);
            for (const Vec2& c : kCorners)
                out.worldSprites.push_back({at, c * p.size, c + Vec2(0.5f), p.color, 1});
        }
}

// Needs a non-null `atlas_`. Text coordinates are handed to `place`, which lets the same code
// serve texts in the world and pixels on the screen; it is called for each of a glyph's four
// corners.
template <class Place>
void FrameBuilder::AddText(std::string_view text, float size, float align, Color color,
                           std::vector<SpriteVertex>& out, Place place) {
    glyphs_.clear();
    atlas_->Layout(text, size, align, glyphs_);
    for (const GlyphQuad& q : glyphs_) {
        // The lower corners take `uvMax.y` and the upper ones `uvMin.y`, because y grows upwards
        // in text space while the atlas's v grows downwards.
        const SpriteVertex a{place(q.min), {}, {q.uvMin.x, q.uvMax.y}, color, 0};
        const SpriteVertex b{place({q.max.x, q.min.y}), {}, {q.uvMax.x, q.uvMax.y}, color, 0};
        const SpriteVertex c{place(q.max), {}, {q.uvMax.x, q.uvMin.y}, color, 0};
        const SpriteVertex d{place({q.min.x, q.max.y}), {}, {q.uvMin.x, q.uvMin.y}, color, 0};
        out.insert(out.end(), {a, b, c, a, c, d});
    }
}

void FrameBuilder::AddRect(Vec2 min, Vec2 max, Color color, std::vector<SpriteVertex>& out) const {
    // Sprites of kind 0 take their coverage from the atlas, so all four corners point at one solid
    // spot and the rectangle is filled evenly.
    const Vec2 uv = atlas_ ? atlas_->solidUv() : Vec2(0);
    const SpriteVertex a{{min, 0}, {}, uv, color, 0}, b{{max.x, min.y, 0}, {}, uv, color, 0};
    const SpriteVertex c{{max, 0}, {}, uv, color, 0}, d{{min.x, max.y, 0}, {}, uv, color, 0};
    out.insert(out.end(), {a, b, c, a, c, d});
}

void FrameBuilder::BuildWorldTexts(World& world, FrameDraw& out) {
    const Ui* ui = world.Find<Ui>();
    if (!ui) return;
    for (const Ref<Text>& ref : ui->texts()) {
        const Text* t = ref.get();
        if (!t || !t->worldSpace || !t->isActiveAndEnabled() || t->text.empty()) continue;
        const float size = t->fontSize / 100;
        const Vec2 anchor = AlignmentAnchor(t->alignment);
        const Vec2 block = atlas_->Measure(t->text, size);
        const Mat4& m = t->transform().localToWorld();
        // Moves the block so that its anchor, not its top left corner, lies at the transform's
        // origin. A centred block of 4 by 2 shifts by (-2, 1). The model matrix comes after, so
        // the text follows the object's rotation and scale.
        const Vec2 shift(-anchor.x * block.x, anchor.y * block.y);
        AddText(t->text, size, anchor.x, t->color, out.worldSprites,
                [&](Vec2 p) { return Vec3(m * Vec4(p + shift, 0, 1)); });
    }
}

void FrameBuilder::BuildInterface(World& world, FrameDraw& out) {
    const Ui* ui = world.Find<Ui>();
    if (!ui) return;
    // Has to come before the loop, which takes its positions and scales from the elements.
    ui->Layout();
    for (const UiElement& e : ui->elements()) {
        const bool pressed = e.button && e.button->enabled() && e.button->pressed();
        if (e.image && e.image->enabled()) {
            Vec2 min = e.rect.min, max = e.rect.max;
            // The image is cut from the right: 200 pixels at a fill of 0.25 leave the left 50.
            // Clamping keeps a value outside 0 to 1 from overshooting the rectangle.
            const float fill = std::clamp(e.image->fillAmount, 0.0f, 1.0f);
            max.x = min.x + (max.x - min.x) * fill;
            if (pressed) {
                // The pressed look: darker and a little smaller about the centre.
                const Vec2 inset = e.rect.size() * 0.03f;
                // The inset is taken from the full rectangle, so a partly filled image keeps its
                // right edge unless that edge lies within the inset.
                min = glm::max(min, e.rect.min + inset);
                max = glm::min(max, e.rect.max - inset);
            }
            // A fill of 0, or one narrower than the pressed inset, leaves no width and adds no
            // triangles.
            if (max.x > min.x)
                AddRect(min, max, pressed ? Darker(e.image->color, 0.7f) : e.image->color, out.interface);
        }
        if (atlas_ && e.text && e.text->enabled() && !e.text->worldSpace && !e.text->text.empty()) {
            const float size = e.text->fontSize * e.scale.y;
            const Vec2 anchor = AlignmentAnchor(e.text->alignment);
            const Vec2 block = atlas_->Measure(e.text->text, size);
            // The origin is the block's top left corner, and the anchor shares out the spare room.
            // A block 100 wide in a rectangle 300 wide starts 100 in when centred, and 200 in when
            // aligned right.
            const Vec2 origin(e.rect.min.x + (e.rect.size().x - block.x) * anchor.x,
                              e.rect.max.y - (e.rect.size().y - block.y) * anchor.y);
            AddText(e.text->text, size, anchor.x, e.text->color, out.interface,
                    [&](Vec2 p) { return Vec3(origin + p, 0); });
        }
    }
}

void FrameBuilder::BuildAdvert(World& world, FrameDraw& out) {
    const AdvertisingManager* ads = world.Find<AdvertisingManager>();
    if (!ads || !ads->showing()) return;
    const Vec2 screen(static_cast<float>(out.width), static_cast<float>(out.height));
    AddRect(Vec2(0), screen, {0.06f, 0.08f, 0.14f, 0.97f}, out.interface);
    AddRect(screen * Vec2(0.1f, 0.3f), screen * Vec2(0.9f, 0.7f), {0.98f, 0.76f, 0.18f, 1}, out.interface);
    if (!atlas_) return;
    // Sizes are written for a screen of 1080 by 1920, and the tighter side decides the scale: at
    // 540 by 1920 the unit is 0.5 and the 150 title becomes 75 pixels.
    const float unit = std::min(screen.x / 1080, screen.y / 1920);
    auto centred = [&](std::string_view text, float size, float y, Color c) {
        const Vec2 block = atlas_->Measure(text, size);
        const Vec2 origin((screen.x - block.x) / 2, y);
        AddText(text, size, 0.5f, c, out.interface, [&](Vec2 p) { return Vec3(origin + p, 0); });
    };
    centred("SINKHOLE", 150 * unit, screen.y * 0.62f, {0.1f, 0.1f, 0.16f, 1});
    centred("Swallow the whole city!", 64 * unit, screen.y * 0.5f, {0.1f, 0.1f, 0.16f, 1});
    char line[48];
    // Rounding up keeps the countdown from showing 0 while time is left: 2.1 seconds reads as 3.
    if (ads->closable())
        std::snprintf(line, sizeof line, "TAP TO CLOSE");
    else
        std::snprintf(line, sizeof line, "closes in %.0f s", std::ceil(ads->secondsUntilClosable()));
    centred(line, 56 * unit, screen.y * 0.2f, {1, 1, 1, 1});
}

void FrameBuilder::BuildCard(const std::vector<std::string>& lines, FrameDraw& out) {
    const Vec2 screen(static_cast<float>(out.width), static_cast<float>(out.height));
    AddRect(Vec2(0), screen, {0.04f, 0.05f, 0.1f, 0.72f}, out.interface);
    const float unit = std::min(screen.x / 1080, screen.y / 1920);
    float y = screen.y * 0.56f;
    for (size_t i = 0; i < lines.size(); ++i) {
        const float size = (i == 0 ? 150.0f : 48.0f) * unit;
        const Vec2 block = atlas_->Measure(lines[i], size);
        const Vec2 origin((screen.x - block.x) / 2, y);
        AddText(lines[i], size, 0.5f, i == 0 ? Color{1, 0.85f, 0.2f, 1} : Color{1, 1, 1, 1}, out.interface,
                [&](Vec2 p) { return Vec3(origin + p, 0); });
        // `y` is the top of the next line and falls as lines are added, with a wider step below
        // the title to clear its larger type.
        y -= (i == 0 ? 190.0f : 80.0f) * unit;
    }
}

void FrameBuilder::BuildOverlay(const OverlayText& overlay, FrameDraw& out) {
    constexpr float size = 18, pad = 6;
    float widest = 0;
    for (const std::string& l : overlay.lines)
        widest = std::max(widest, atlas_->Measure(l, size).x);
    const float top = static_cast<float>(out.height) - pad;
    // The overlay uses fixed pixels, not the scaled unit of the card. At a height of 600 with
    // three lines, `top` is 594 and `bottom` is 594 - 54 - 6 = 534.
    const float bottom = top - size * static_cast<float>(overlay.lines.size()) - pad;
    AddRect({0, bottom}, {widest + 3 * pad, static_cast<float>(out.height)}, {0, 0, 0, 0.6f}, out.interface);
    float y = top;
    for (const std::string& l : overlay.lines) {
        AddText(l, size, 0, {0.7f, 1, 0.7f, 1}, out.interface,
                [&](Vec2 p) { return Vec3(Vec2(pad, y) + p, 0); });
        y -= size;
    }
}

} // namespace sinkhole::render

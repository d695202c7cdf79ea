/*
 * Renders one level, seen from above, to a PNG. MapCommand checks the output path, opens a
 * headless session, runs two frames and hands the world to DrawLevelMap. That function collects
 * roads, grounds, markers and sighted things, chooses a scale that fits the road between title and
 * legend, and paints from the ground upwards. The drawing steps share a LevelMap, whose scale and
 * centres must be set before anything calls ToPixel. The colours come from one table, which also
 * supplies the legend.
 */
#include "app/tools/map_command.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ostream>
#include <unistd.h>
#include <vector>

#include "app/cli/output_paths.h"
#include "app/run/runner.h"
#include "app/run/session.h"
#include "game_view/game_view.h"
#include "platform/core/world.h"
#include "platform/render/gl_context.h"
#include "platform/render/glyph_atlas.h"
#include "platform/render/renderer.h"
#include "platform/track/track.h"

namespace sinkhole::app {

namespace {

// One row per kind, used by MapColor for the drawing and by Legend for the labels, so the two
// cannot disagree.
struct KindLook {
    MapKind kind;
    const char* label;
    Color color;
};
// Colours that tell the kinds apart at a glance, on a light ground.
const KindLook kLooks[] = {
    {MapKind::Ground, "ground", {0.80f, 0.89f, 0.72f, 1}},
    {MapKind::Road, "road", {0.60f, 0.63f, 0.68f, 1}},
    {MapKind::Item, "item", {0.98f, 0.78f, 0.05f, 1}},
    {MapKind::Enemy, "figure", {0.15f, 0.40f, 0.95f, 1}},
    {MapKind::Bomb, "bomb", {0.08f, 0.08f, 0.10f, 1}},
    {MapKind::Saw, "saw", {0.90f, 0.10f, 0.10f, 1}},
    {MapKind::Magnet, "magnet", {0.80f, 0.20f, 0.85f, 1}},
    {MapKind::GateAdds, "gate, adds", {0.10f, 0.80f, 0.95f, 1}},
    {MapKind::GateTakes, "gate, takes", {1.0f, 0.45f, 0.60f, 1}},
    {MapKind::Toy, "battery toy", {1.0f, 0.55f, 0.05f, 1}},
    {MapKind::Finish, "finish line", {1, 1, 1, 1}},
    {MapKind::Finale, "finale", {0.45f, 0.20f, 0.75f, 1}},
};
constexpr Color kBackground{0.93f, 0.94f, 0.91f, 1};
constexpr Color kInk{0.12f, 0.12f, 0.14f, 1};

// What a thing on the map is, by the components that make it one (read by their scene type names,
// so the map knows no component's code).
std::optional<MapKind> MarkerOf(const GameObject& o, Color& gateColorOut) {
    // The door test comes first, so an object that also carries one of the later components is
    // still marked as a gate.
    if (const Component* door = o.GetComponentByTypeName("Door")) {
        const FieldInfo* points = door->type().FindField("Points");
        // The field reader takes a mutable component, hence the cast; the value is only read here.
        const Value v = points ? points->read(const_cast<Component&>(*door)) : Value{};
        const float* p = std::get_if<float>(&v);
        // A door without a readable float in Points counts as adding, and so does one with 0; -1
        // makes it a taking gate.
        const bool adds = !p || *p >= 0;
        gateColorOut = MapColor(adds ? MapKind::GateAdds : MapKind::GateTakes);
        return adds ? MapKind::GateAdds : MapKind::GateTakes;
    }
    if (o.GetComponentByTypeName("Doll")) return MapKind::Toy;
    if (o.GetComponentByTypeName("FinishLine")) return MapKind::Finish;
    // These three share one marker, so the map does not tell one kind of finale from another.
    if (o.GetComponentByTypeName("TransformerFight") || o.GetComponentByTypeName("EnemyFight") ||
        o.GetComponentByTypeName("BossAi"))
        return MapKind::Finale;
    return std::nullopt;
}

// Holds pointers into the world's own transforms, so it is valid only while that world and those
// objects exist.
struct Scene2D {
    std::vector<const Transform*> roads, grounds;
    std::vector<std::pair<MapKind, const Transform*>> markers;
};

void Gather(const World& world, Scene2D& out) {
    // Interned once, so the walk compares ids and not strings.
    static const TagId ground = InternTag("Ground");
    std::vector<const GameObject*> walk(world.roots().begin(), world.roots().end());
    while (!walk.empty()) {
        const GameObject* o = walk.back();
        walk.pop_back();
        // Leaves out the whole subtree, since the children of an inactive object are inactive in
        // the hierarchy as well.
        if (!o->activeInHierarchy()) continue;
        if (const MeshRenderer* r = o->GetComponent<MeshRenderer>()) {
            // The ground tag is tested before the hole flag, so a tagged ground that holes cut is
            // still ground and does not widen the frame as a road would. Other meshes are not
            // collected.
            if (o->tagId() == ground)
                out.grounds.push_back(&o->transform());
            else if (r->cutByHoles)
                out.roads.push_back(&o->transform());
        }
        Color unused;
        // This stands outside the mesh test: a marker needs no mesh, and one object can be both a
        // road and a marker.
        if (auto kind = MarkerOf(*o, unused)) out.markers.emplace_back(*kind, &o->transform());
        for (const Transform* child : o->transform().children())
            walk.push_back(&child->gameObject());
    }
}

// Turn on the screen of a world heading: +z is up the picture, +x to the right.
float ScreenTurn(const Transform& t) {
    const Vec3 r = t.right();
    // The sign of z flips because screen y goes down. An object whose right side points to -z
    // gives atan2(1, 0), a quarter turn clockwise, so its width runs down the picture.
    return std::atan2(-r.z, r.x);
}

float NiceLength(float units) {
    // Takes the first step that is long enough: 12 gives 20, 50 stays 50, and anything over 200
    // gives 500.
    for (float step : {5.f, 10.f, 20.f, 25.f, 50.f, 100.f, 200.f})
        if (step >= units) return step;
    return 500;
}

void Legend(LevelMap& map, const render::GlyphAtlas* atlas, float top) {
    MapCanvas& c = map.canvas;
    // The text size and row height repeat the formula behind `legendHeight` in DrawLevelMap;
    // change both together or the rows no longer fit the strip.
    const float text = std::max(14.0f, c.width() / 40.0f);
    const float rowHeight = text * 1.5f;
    c.FillRect(Vec2(0, top), Vec2(static_cast<float>(c.width()), static_cast<float>(c.height())),
               Color{1, 1, 1, 0.92f});
    const int columns = 3;
    const float columnWidth = c.width() / static_cast<float>(columns);
    int i = 0;
    for (const KindLook& look : kLooks) {
        // Fills the cells row by row: the fifth look, i = 4, lands in column 1 of row 1, counting
        // from 0.
        const float x = 12 + (i % columns) * columnWidth, y = top + 10 + (i / columns) * rowHeight;
        // The ink square shows as a 2 pixel border round the colour laid on it, which keeps pale
        // colours visible on the white strip.
        c.FillRect(Vec2(x, y + text * 0.15f), Vec2(x + text * 0.9f, y + text * 1.05f), kInk);
        c.FillRect(Vec2(x + 2, y + text * 0.15f + 2), Vec2(x + text * 0.9f - 2, y + text * 1.05f - 2),
                   look.color);
        c.Text(atlas, look.label, Vec2(x + text * 1.3f, y), text, kInk);
        ++i;
    }
    // The length scale: a bar of a round number of units.
    const float units = NiceLength(c.width() * 0.25f / map.pixelsPerUnit);
    const float bar = units * map.pixelsPerUnit;
    // Rounds the number of rows up so that the scale sits below the last one: 12 looks in 3
    // columns give (12 + 2) / 3 = 4 rows, and 13 would give 5.
    const float y = top + 10 + ((i + columns - 1) / columns) * rowHeight + text * 0.3f;
    c.FillRect(Vec2(12, y), Vec2(12 + bar, y + text * 0.4f), kInk);
    // Five ticks, both ends included, divide the bar into quarters.
    for (int k = 0; k <= 4; ++k) {
        const float x = 12 + bar * k / 4;
        c.FillRect(Vec2(x - 1, y - text * 0.3f), Vec2(x + 1, y + text * 0.4f), kInk);
    }
    char label[48];
    std::snprintf(label, sizeof label, "%g units", units);
    c.Text(atlas, label, Vec2(24 + bar, y - text * 0.35f), text, kInk);
}

} // namespace

Color MapColor(MapKind kind) {
    for (const KindLook& look : kLooks)
        if (look.kind == kind) return look.color;
    // A kind without a row in the table is drawn in ink.
    return kInk;
}

Vec2 LevelMap::ToPixel(Vec3 world) const {
    // `worldCentre.y` holds a world z, since the map is a plan. At 10 pixels per unit, a point 3
    // units further along +z lands 30 pixels higher.
    return pixelCentre + Vec2(world.x - worldCentre.x, -(world.z - worldCentre.y)) * pixelsPerUnit;
}

namespace {

constexpr float kSmallestMark = 1.5f; // pixels: the smallest mark still seen

// The picture frames the road (and everything on it), not the whole ground.
void FrameTheRoad(const Scene2D& scene, const std::vector<game_view::Thing>& things, Vec2& lo, Vec2& hi) {
    // The bounds start inside out, so the first point sets both corners, and a scene with nothing
    // to frame can be recognised at the end.
    lo = Vec2(1e9f);
    hi = Vec2(-1e9f);
    auto grow = [&](Vec3 p, float r) {
        lo = glm::min(lo, Vec2(p.x - r, p.z - r));
        hi = glm::max(hi, Vec2(p.x + r, p.z + r));
    };
    // Half the longer side is used in both directions, so the turn is not taken into account: a
    // road of 10 by 60 grows the frame by 30 each way.
    for (const Transform* t : scene.roads)
        grow(t->position(), std::max(t->lossyScale().x, t->lossyScale().z) * 0.5f);
    // Markers widen the frame even when there are roads, so a finale beyond the last road stays in
    // the picture.
    for (const auto& [kind, t] : scene.markers)
        grow(t->position(), 4);
    // Things count only as a substitute, for a level in which no road was found.
    if (scene.roads.empty())
        for (const game_view::Thing& t : things)
            grow(t.position, 1);
    // Still inside out means nothing was added; both corners collapse to the origin and the
    // caller's minimum extent of 1 unit takes over.
    if (lo.x > hi.x) lo = hi = Vec2(0);
}

void DrawGroundAndRoad(LevelMap& map, const Scene2D& scene, const std::optional<game_view::Runner>& runner) {
    MapCanvas& c = map.canvas;
    // All grounds go down before any road, because a later shape covers an earlier one.
    for (const Transform* t : scene.grounds) {
        const Vec3 s = t->lossyScale();
        // The world scale is taken directly as the size in units, so a scale of (10, 1, 60) draws
        // as 10 by 60; height plays no part.
        c.FillTurnedRect(map.ToPixel(t->position()), Vec2(s.x, s.z) * map.pixelsPerUnit, ScreenTurn(*t),
                         MapColor(MapKind::Ground));
    }
    for (const Transform* t : scene.roads) {
        const Vec3 s = t->lossyScale();
        c.FillTurnedRect(map.ToPixel(t->position()), Vec2(s.x, s.z) * map.pixelsPerUnit, ScreenTurn(*t),
                         MapColor(MapKind::Road));
    }
    if (runner && runner->track) {
        // The track's middle, dashed every 4 units.
        const Track& track = *runner->track;
        // Each dash is 2 units long with a gap of 2, and one that would reach the end is left out:
        // a track of 10 gets dashes from 0 to 2 and from 4 to 6, but none at 8.
        for (float d = 0; d + 2 < track.length(); d += 4)
            c.Line(map.ToPixel(track.Evaluate(d)), map.ToPixel(track.Evaluate(d + 2)),
                   std::max(1.0f, 0.15f * map.pixelsPerUnit), Color{1, 1, 1, 0.8f});
    }
}

void DrawThings(LevelMap& map, const std::vector<game_view::Thing>& things) {
    MapCanvas& c = map.canvas;
    const float ppu = map.pixelsPerUnit;
    for (const game_view::Thing& t : things) {
        const Vec2 p = map.ToPixel(t.position);
        using Kind = game_view::Thing::Kind;
        switch (t.kind) {
        case Kind::Item: {
            // The size follows the item's scale but not below 3 pixels: at 2 pixels per unit a
            // scale of 1 gives 1.2, drawn as 3.
            const float s = std::max(kSmallestMark * 2, 0.6f * t.scale * ppu);
            c.FillRect(p - Vec2(s * 0.5f), p + Vec2(s * 0.5f), MapColor(MapKind::Item));
            break;
        }
        case Kind::Enemy:
            c.FillDisc(p, std::max(kSmallestMark, 0.4f * ppu), MapColor(MapKind::Enemy));
            break;
        case Kind::Bomb:
            // The larger disc in the saw's colour must come first, as the dark one is laid on it
            // and leaves a ring. Their minimum radii of 2.5 and 1.5 pixels keep that ring on a
            // small map.
            c.FillDisc(p, std::max(kSmallestMark + 1, 0.75f * ppu), MapColor(MapKind::Saw));
            c.FillDisc(p, std::max(kSmallestMark, 0.5f * ppu), MapColor(MapKind::Bomb));
            break;
        case Kind::Saw:
            break; // drawn with its turn by DrawSaws
        case Kind::MagnetPickup:
            c.FillDisc(p, std::max(kSmallestMark + 1, 0.8f * ppu), MapColor(MapKind::Magnet));
            break;
        }
    }
}

void DrawSaws(LevelMap& map, const World& world, std::vector<const GameObject*>& walk) {
    static const TagId sawTag = InternTag("Saw");
    const float ppu = map.pixelsPerUnit;
    // `walk` is the caller's scratch list; its earlier contents are thrown away here and it is
    // empty on return.
    walk.assign(world.roots().begin(), world.roots().end());
    while (!walk.empty()) {
        const GameObject* o = walk.back();
        walk.pop_back();
        if (!o->activeInHierarchy()) continue;
        // Saws are found by tag and not through the sighted things, because the bar needs the
        // object's transform for its turn.
        if (o->tagId() == sawTag)
            map.canvas.FillTurnedRect(map.ToPixel(o->transform().position()),
                                      Vec2(std::max(1.8f * ppu, 4.0f), std::max(0.6f * ppu, 2.0f)),
                                      ScreenTurn(o->transform()), MapColor(MapKind::Saw));
        for (const Transform* child : o->transform().children())
            walk.push_back(&child->gameObject());
    }
}

void DrawMarkers(LevelMap& map, const Scene2D& scene) {
    MapCanvas& c = map.canvas;
    const float ppu = map.pixelsPerUnit;
    for (const auto& [kind, t] : scene.markers) {
        const Vec2 p = map.ToPixel(t->position());
        const float turn = ScreenTurn(*t);
        const float thick = std::max(0.8f * ppu, 3.0f);
        switch (kind) {
        case MapKind::GateAdds:
        case MapKind::GateTakes:
            // A gate's width follows its own x scale, 3.6 units at a scale of 1, while its
            // thickness is fixed with a floor of 3 pixels.
            c.FillTurnedRect(p, Vec2(3.6f * t->lossyScale().x * ppu, thick), turn, MapColor(kind));
            break;
        case MapKind::Toy:
            c.FillTurnedRect(p, Vec2(7 * ppu, std::max(1.5f * ppu, 4.0f)), turn, MapColor(kind));
            break;
        case MapKind::Finish: {
            // A chequered bar.
            const int squares = 8;
            for (int k = 0; k < squares; ++k) {
                // Gives the middle of each square as a fraction of the bar, from -0.4375 to
                // 0.4375. Over 12 units that is 5.25 units either side of the centre, and the
                // squares, 1.5 units wide, meet without gaps.
                const float along = (k + 0.5f) / squares - 0.5f;
                const Vec2 at = p + Vec2(std::cos(turn), std::sin(turn)) * (along * 12 * ppu);
                c.FillTurnedRect(at, Vec2(12 * ppu / squares, thick * 1.5f), turn,
                                 k % 2 ? kInk : MapColor(kind));
            }
            break;
        }
        // Of the kinds MarkerOf returns, only the finale gets here; a new marker kind without a
        // case of its own would be drawn as one.
        default:
            c.FillTurnedRect(p, Vec2(std::max(3 * ppu, 6.0f), std::max(5 * ppu, 8.0f)), turn,
                             MapColor(MapKind::Finale));
        }
    }
}

} // namespace

// The layout has to be settled first, since each drawing step converts through the map's scale and
// centres. The world is only read.
LevelMap DrawLevelMap(const World& world, const std::string& title, int width, int height) {
    Scene2D scene;
    Gather(world, scene);
    std::vector<game_view::Thing> things;
    std::vector<const GameObject*> walk;
    const std::optional<game_view::Runner> runner = game_view::ReadRunner(world);
    // A level without a runner is drawn too: the sighting gets a null object and the dashed line
    // is left out.
    game_view::SightThings(world, runner ? runner->self : nullptr, things, walk);

    Vec2 lo, hi;
    FrameTheRoad(scene, things, lo, hi);
    const float titleHeight = std::max(18.0f, width / 28.0f) * 1.6f;
    // Room for five rows, four of looks and one for the scale bar, plus 30 pixels of padding. More
    // than 12 looks would need another row here.
    const float legendHeight = std::max(14.0f, width / 40.0f) * 1.5f * 5 + 30;
    const float margin = 16;
    const float areaW = width - 2 * margin, areaH = height - titleHeight - legendHeight - 2 * margin;
    LevelMap map{MapCanvas(width, height, kBackground)};
    // The tighter direction decides: a road of 20 by 200 units in an area of 968 by 1300 pixels
    // gets min(48.4, 6.5) = 6.5 pixels per unit. The extent of at least 1 avoids dividing by zero,
    // and the floor of 0.05 keeps the scale positive when the canvas is too small to leave any
    // area.
    map.pixelsPerUnit =
        std::max(0.05f, std::min(areaW / std::max(hi.x - lo.x, 1.0f), areaH / std::max(hi.y - lo.y, 1.0f)));
    map.worldCentre = (lo + hi) * 0.5f;
    // The middle of the space between title and legend, not of the whole canvas.
    map.pixelCentre = Vec2(width * 0.5f, titleHeight + margin + areaH * 0.5f);

    // The order sets the layers: things lie over the road, saws over things and markers on top.
    DrawGroundAndRoad(map, scene, runner);
    DrawThings(map, things);
    DrawSaws(map, world, walk);
    DrawMarkers(map, scene);

    // Without a font the map is drawn all the same, without its words.
    std::unique_ptr<render::GlyphAtlas> atlas;
    // Either step may fail and leave the pointer null, which Text accepts by drawing nothing.
    if (auto font = render::FindFont({}))
        if (auto loaded = render::GlyphAtlas::Load(*font)) atlas = std::move(*loaded);
    // The title and legend strips come last, because the ground is not clipped to the framed area
    // and may run beneath them.
    map.canvas.FillRect(Vec2(0), Vec2(static_cast<float>(width), titleHeight), Color{1, 1, 1, 0.92f});
    map.canvas.Text(atlas.get(), title, Vec2(12, titleHeight * 0.18f), titleHeight * 0.62f, kInk);
    Legend(map, atlas.get(), height - legendHeight);
    return map;
}

int MapCommand(const MapOptions& options, const std::filesystem::path& out, std::ostream& err) {
    // Checked before the session opens, so a bad path is reported without loading a level first.
    if (const Result<Done> writable = CheckOutputPath("--out", out, std::nullopt); !writable) {
        err << "sinkhole map: " << writable.error() << '\n';
        return kExitBadInput;
    }
    const std::filesystem::path dataDir =
        std::filesystem::temp_directory_path() / ("sinkhole-map-" + std::to_string(::getpid()));
    // Failures below set the status and do not return, so that each of them still reaches the
    // removal of the data directory.
    int status = kExitOk;
    {
        // The inner block closes the session before its directory is deleted. It opens at the
        // picture's own width and height.
        const Result<std::unique_ptr<Session>> session = Session::Open(
            SessionConfig{dataDir, options.contentRoot, options.width, options.height, 1, true});
        const Result<Done> begun = session ? (*session)->Begin(options.scene) : Fail(session.error());
        if (!begun) {
            err << "sinkhole map: " << begun.error() << '\n';
            status = kExitBadInput;
        } else {
            World& world = (*session)->world();
            world.HeadlessFrame(); // first frames place what their components place
            world.HeadlessFrame();
            const std::string name = world.sceneSource() ? world.sceneSource()->SceneName(options.scene) : "";
            const std::string title = name + " (build index " + std::to_string(options.scene) + ")";
            const LevelMap map = DrawLevelMap(world, title, options.width, options.height);
            if (const Result<Done> written =
                    render::WritePng(out, options.width, options.height, map.canvas.rgba());
                !written) {
                // A picture that could not be written has its own exit status, apart from the one
                // for a bad path or a level that does not load.
                err << "sinkhole map: --out: " << written.error() << '\n';
                status = kExitWriteFailed;
            }
        }
    }
    std::filesystem::remove_all(dataDir);
    return status;
}

} // namespace sinkhole::app

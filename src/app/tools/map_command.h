#pragma once
/// `sinkhole map`: a top-down picture of a whole level for designers. The level is loaded headless
/// (no window, no OpenGL: the picture is drawn on the processor), looked at straight down with +z
/// up the picture and +x to the right, at one scale: the ground, the road, the track's middle, every
/// item, figure, bomb, saw, magnet pickup, gate (its colour says add or take), battery toy, the finish
/// line and the finale's place, each kind in its own colour, with a legend and a length scale.
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>

#include "app/tools/map_canvas.h"
#include "platform/core/math.h"

namespace sinkhole {
class World;
}

namespace sinkhole::app {

/// The kinds a map shows, each in its own colour.
enum class MapKind {
    Ground,
    Road,
    Item,
    Enemy,
    Bomb,
    Saw,
    Magnet,
    GateAdds,
    GateTakes,
    Toy,
    Finish,
    Finale,
    Count
};
Color MapColor(MapKind kind);

struct LevelMap {
    MapCanvas canvas;
    /// Where a world point lands in the picture, in pixels from the top left.
    Vec2 ToPixel(Vec3 world) const;
    Vec2 worldCentre{0};
    Vec2 pixelCentre{0};
    float pixelsPerUnit = 1;
};

/// Draws the level loaded in `world` (its objects placed: after its first frame).
LevelMap DrawLevelMap(const World& world, const std::string& title, int width, int height);

struct MapOptions {
    std::filesystem::path contentRoot;
    int scene = 1;
    int width = 720;
    int height = 1280;
};

/// Loads build index `options.scene` with a throwaway store and writes its map to `out` as PNG.
/// 0 on success; 2 with one line on `err` when the level does not load or the file cannot be written.
int MapCommand(const MapOptions& options, const std::filesystem::path& out, std::ostream& err);

} // namespace sinkhole::app

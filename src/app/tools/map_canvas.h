#pragma once
/// A picture drawn on the processor: an RGBA buffer with the few shapes a level map needs (filled
/// turned rectangles, discs, lines) and text from a glyph atlas. Pixel (0, 0) is the top left.
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/core/math.h"

namespace sinkhole::render {
class GlyphAtlas;
}

namespace sinkhole::app {

class MapCanvas {
public:
    MapCanvas(int width, int height, Color background);

    int width() const { return width_; }
    int height() const { return height_; }
    const std::vector<uint8_t>& rgba() const { return rgba_; }
    Color At(int x, int y) const;

    /// A rectangle of `size` pixels centred on `centre`, turned by `radians` (clockwise on screen).
    void FillTurnedRect(Vec2 centre, Vec2 size, float radians, Color c);
    void FillRect(Vec2 min, Vec2 max, Color c);
    void FillDisc(Vec2 centre, float radius, Color c);
    void Line(Vec2 a, Vec2 b, float width, Color c);
    /// Text of `pixelHeight` with its top left at `at`; nothing without an atlas.
    void Text(const render::GlyphAtlas* atlas, std::string_view text, Vec2 at, float pixelHeight, Color c);

private:
    void Blend(int x, int y, Color c, float coverage);

    int width_, height_;
    std::vector<uint8_t> rgba_;
};

} // namespace sinkhole::app

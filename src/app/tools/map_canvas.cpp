/*
 * Draws shapes and text into an RGBA buffer in memory, blending each pixel by how much of it the
 * shape covers, which gives smooth edges. Rectangles and lines are reduced to FillTurnedRect,
 * while discs and text work out their own coverage; all of them write through Blend, which drops
 * pixels outside the picture. Later shapes lie over earlier ones, so the order of the calls is the
 * order of the layers.
 */
#include "app/tools/map_canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/render/glyph_atlas.h"

namespace sinkhole::app {

namespace {
// Clamps before scaling, so a colour outside 0 to 1 cannot wrap round in the byte; 0.5 becomes
// 127.5 and rounds to 128.
uint8_t Byte(float v) {
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
}
} // namespace

// Widening to size_t before multiplying keeps the buffer size from overflowing int.
MapCanvas::MapCanvas(int width, int height, Color background)
    : width_(width), height_(height), rgba_(static_cast<size_t>(width) * height * 4) {
    for (size_t i = 0; i < rgba_.size(); i += 4) {
        rgba_[i] = Byte(background.r);
        rgba_[i + 1] = Byte(background.g);
        rgba_[i + 2] = Byte(background.b);
        // Alpha is set here once and Blend leaves it alone, so the picture stays opaque.
        rgba_[i + 3] = 255;
    }
}

// Unlike Blend this does no bounds check: x and y must lie inside the canvas.
Color MapCanvas::At(int x, int y) const {
    const size_t i = (static_cast<size_t>(y) * width_ + x) * 4;
    return {rgba_[i] / 255.0f, rgba_[i + 1] / 255.0f, rgba_[i + 2] / 255.0f, 1};
}

void MapCanvas::Blend(int x, int y, Color c, float coverage) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    // Colour alpha and edge coverage multiply into one weight. White at a weight of 0.25 over
    // black gives 63.75, stored as 64.
    const float a = std::clamp(c.a * coverage, 0.0f, 1.0f);
    uint8_t* p = &rgba_[(static_cast<size_t>(y) * width_ + x) * 4];
    const float rgb[3] = {c.r, c.g, c.b};
    for (int k = 0; k < 3; ++k)
        p[k] = Byte(p[k] / 255.0f * (1 - a) + rgb[k] * a);
}

void MapCanvas::FillTurnedRect(Vec2 centre, Vec2 size, float radians, Color c) {
    const float cs = std::cos(radians), sn = std::sin(radians);
    const Vec2 half = size * 0.5f;
    // Half the diagonal reaches every corner whatever the turn, and the extra pixel leaves room
    // for the soft edge.
    const float reach = std::sqrt(half.x * half.x + half.y * half.y) + 1;
    const int x0 = static_cast<int>(std::floor(centre.x - reach)),
              x1 = static_cast<int>(std::ceil(centre.x + reach));
    const int y0 = static_cast<int>(std::floor(centre.y - reach)),
              y1 = static_cast<int>(std::ceil(centre.y + reach));
    for (int y = std::max(y0, 0); y <= std::min(y1, height_ - 1); ++y)
        for (int x = std::max(x0, 0); x <= std::min(x1, width_ - 1); ++x) {
            // The pixel's middle in the rectangle's own axes (its x turned clockwise on the screen).
            const float dx = x + 0.5f - centre.x, dy = y + 0.5f - centre.y;
            // Coverage falls from 1 to 0 over the one pixel around each edge. With a half width of
            // 2, a pixel whose middle is 1.5 from the centre is full, one at 2 gets 0.5 and one at
            // 2.5 gets nothing.
            const float u = dx * cs + dy * sn, v = -dx * sn + dy * cs;
            const float cover = std::clamp(half.x - std::fabs(u) + 0.5f, 0.0f, 1.0f) *
                                std::clamp(half.y - std::fabs(v) + 0.5f, 0.0f, 1.0f);
            if (cover > 0) Blend(x, y, c, cover);
        }
}

// `min` must be the smaller corner on both axes; a size reversed by more than a pixel covers
// nothing.
void MapCanvas::FillRect(Vec2 min, Vec2 max, Color c) {
    FillTurnedRect((min + max) * 0.5f, max - min, 0, c);
}

void MapCanvas::FillDisc(Vec2 centre, float radius, Color c) {
    const int x0 = static_cast<int>(std::floor(centre.x - radius - 1)),
              x1 = static_cast<int>(std::ceil(centre.x + radius + 1));
    const int y0 = static_cast<int>(std::floor(centre.y - radius - 1)),
              y1 = static_cast<int>(std::ceil(centre.y + radius + 1));
    for (int y = std::max(y0, 0); y <= std::min(y1, height_ - 1); ++y)
        for (int x = std::max(x0, 0); x <= std::min(x1, width_ - 1); ++x) {
            const float d = std::hypot(x + 0.5f - centre.x, y + 0.5f - centre.y);
            // The same one-pixel ramp as for rectangles, measured along the radius: a pixel middle
            // exactly on the rim gets half.
            const float cover = std::clamp(radius - d + 0.5f, 0.0f, 1.0f);
            if (cover > 0) Blend(x, y, c, cover);
        }
}

void MapCanvas::Line(Vec2 a, Vec2 b, float width, Color c) {
    const Vec2 d = b - a;
    const float length = std::hypot(d.x, d.y);
    // Points this close give no usable direction, so nothing is drawn, not even a dot.
    if (length < 1e-3f) return;
    // The ends are cut square at `a` and `b`, without caps.
    FillTurnedRect((a + b) * 0.5f, Vec2(length, width), std::atan2(d.y, d.x), c);
}

void MapCanvas::Text(const render::GlyphAtlas* atlas, std::string_view text, Vec2 at, float pixelHeight,
                     Color c) {
    if (!atlas) return;
    std::vector<render::GlyphQuad> quads;
    atlas->Layout(text, pixelHeight, 0, quads);
    const std::vector<uint8_t>& coverage = atlas->pixels();
    for (const render::GlyphQuad& q : quads) {
        // Text units have y up from the block's top; the screen's y goes down.
        const float left = at.x + q.min.x, right = at.x + q.max.x;
        const float top = at.y - q.max.y, bottom = at.y - q.min.y;
        for (int y = static_cast<int>(std::floor(top)); y < static_cast<int>(std::ceil(bottom)); ++y)
            for (int x = static_cast<int>(std::floor(left)); x < static_cast<int>(std::ceil(right)); ++x) {
                // Takes the pixel's middle as a fraction of the quad and reads the atlas at the
                // same fraction: in a quad 10 pixels wide the first column samples at 0.05.
                // `uvMin` belongs to the top left corner on the screen.
                const float u = q.uvMin.x + (x + 0.5f - left) / (right - left) * (q.uvMax.x - q.uvMin.x);
                const float v = q.uvMin.y + (y + 0.5f - top) / (bottom - top) * (q.uvMax.y - q.uvMin.y);
                // Picks the texel the sample falls in, without filtering. The clamp keeps a sample
                // at or past the atlas edge inside the buffer.
                const int ax = std::clamp(static_cast<int>(u * atlas->width()), 0, atlas->width() - 1);
                const int ay = std::clamp(static_cast<int>(v * atlas->height()), 0, atlas->height() - 1);
                const uint8_t cover = coverage[static_cast<size_t>(ay) * atlas->width() + ax];
                if (cover) Blend(x, y, c, cover / 255.0f);
            }
    }
}

} // namespace sinkhole::app

#pragma once
/// Text from a glyph atlas: a TrueType font baked once into a one-channel bitmap (stb_truetype), and
/// the layout of strings into glyph quads. No graphics API here; the renderer uploads `pixels()`.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/result.h"

namespace sinkhole::render {

/// One glyph quad of laid-out text: corners in text units (x right, y up, origin at the pen start of
/// the first line's top), and the atlas rectangle as texture coordinates (v down).
struct GlyphQuad {
    Vec2 min{0}, max{0};
    Vec2 uvMin{0}, uvMax{0};
};

class GlyphAtlas {
public:
    /// Bakes Latin-1 (32 to 255) from a TrueType file at `pixelHeight` pixels; fails with one line naming
    /// the file when it cannot be read or is not a font.
    static Result<std::unique_ptr<GlyphAtlas>> Load(const std::filesystem::path& fontFile,
                                                    float pixelHeight = 48);

    int width() const { return width_; }
    int height() const { return height_; }
    /// Coverage 0 to 255, row 0 at the top; a small fully covered square serves solid quads.
    const std::vector<uint8_t>& pixels() const { return pixels_; }
    /// Texture coordinates of a fully covered texel, for solid quads drawn with the same texture.
    Vec2 solidUv() const { return solidUv_; }
    const std::filesystem::path& file() const { return file_; }

    /// Lays `text` (UTF-8; characters outside Latin-1 show as '?') out with a line height of `size`
    /// text units; lines break at '\n'. `align` is 0 (left), 0.5 (centre) or 1 (right) per line.
    /// Appends to `out`; returns the size of the block (widest line, lines * size).
    Vec2 Layout(std::string_view text, float size, float align, std::vector<GlyphQuad>& out) const;
    /// The block size `Layout` would give, without quads.
    Vec2 Measure(std::string_view text, float size) const;

private:
    struct Glyph {
        uint16_t x0, y0, x1, y1;   ///< atlas pixels
        float xoff, yoff, advance; ///< bake pixels, yoff from the baseline (down)
    };
    float LineWidth(std::string_view line, float scale) const;
    const Glyph& GlyphOf(uint32_t codepoint) const;

    std::filesystem::path file_;
    int width_ = 0, height_ = 0;
    std::vector<uint8_t> pixels_;
    std::vector<Glyph> glyphs_;           ///< codepoints 32 to 255
    float bakeHeight_ = 48, ascent_ = 38; ///< bake pixels
    Vec2 solidUv_{0};
};

/// The web page's font: DejaVu Sans Bold, packed with the content (there is no fontconfig on the web).
inline constexpr const char* kPackedFontPath = "/sinkhole/fonts/DejaVuSans-Bold.ttf";

/// Where the font comes from: `SINKHOLE_FONT` when set, else `preferred` when not empty, else the
/// system's sans-serif bold (DejaVu Sans from fonts-dejavu-core) found through fontconfig (in a web
/// build: the packed kPackedFontPath). Fails, saying what to install or set, when there is none.
Result<std::filesystem::path> FindFont(const std::filesystem::path& preferred);

/// Splits UTF-8 into code points; a malformed byte reads as '?'.
uint32_t NextCodepoint(std::string_view text, size_t& i);

} // namespace sinkhole::render

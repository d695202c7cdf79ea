// Baking a font into an atlas with stb_truetype, and laying text out with its metrics.
#include "platform/render/glyph_atlas.h"

#ifndef __EMSCRIPTEN__
#include <fontconfig/fontconfig.h>
#endif
#include <stb/stb_truetype.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace sinkhole::render {

namespace {
// Both ends are inclusive, so 255 - 32 + 1 = 224 glyphs are baked, and a code point's index is its
// value less `kFirst`.
constexpr int kFirst = 32, kLast = 255;
} // namespace

// Needs `i < s.size()`. At least the lead byte is consumed on each call, so loops that run until
// `i` reaches the end terminate even on malformed text.
uint32_t NextCodepoint(std::string_view s, size_t& i) {
    const auto b = static_cast<unsigned char>(s[i++]);
    if (b < 0x80) return b;
    // The lead byte's high bits give the number of continuation bytes; a stray continuation byte
    // such as 0x80 matches none and reads as '?'.
    int extra = (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
    if (extra < 0) return '?';
    // The mask keeps the lead byte's payload: 5, 4 or 3 bits for 1, 2 or 3 extra bytes. For C3 A9,
    // 0xC3 & 0x1F is 3, then (3 << 6) | 0x29 gives 0xE9 (233).
    uint32_t cp = b & (0x3F >> extra);
    for (; extra > 0; --extra) {
        // The byte that breaks the sequence is not consumed, so it is read afresh next time: C3 41
        // gives '?' and then 'A'.
        if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return '?';
        cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    }
    return cp;
}

Result<std::unique_ptr<GlyphAtlas>> GlyphAtlas::Load(const std::filesystem::path& fontFile,
                                                     float pixelHeight) {
    std::ifstream in(fontFile, std::ios::binary);
    if (!in) {
        return Fail("font '" + fontFile.string() + "' cannot be read");
    }
    const std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    // stb_truetype trusts its input; only a file that starts like a font goes to it.
    const bool fontMagic =
        data.size() >= 12 &&
        (std::memcmp(data.data(), "\0\1\0\0", 4) == 0 || std::memcmp(data.data(), "true", 4) == 0 ||
         std::memcmp(data.data(), "OTTO", 4) == 0 || std::memcmp(data.data(), "ttcf", 4) == 0);
    stbtt_fontinfo info;
    // The order matters: the short circuit keeps stb_truetype away from data that failed the check
    // above.
    if (!fontMagic || !stbtt_InitFont(&info, data.data(), stbtt_GetFontOffsetForIndex(data.data(), 0))) {
        return Fail("font '" + fontFile.string() + "' is not a TrueType font");
    }
    auto atlas = std::unique_ptr<GlyphAtlas>(new GlyphAtlas());
    atlas->file_ = fontFile;
    atlas->width_ = 1024;
    atlas->height_ = 512;
    atlas->bakeHeight_ = pixelHeight;
    atlas->pixels_.assign(static_cast<size_t>(atlas->width_ * atlas->height_), 0);
    std::vector<stbtt_bakedchar> baked(kLast - kFirst + 1);
    // The bottom rows stay free for the solid square.
    const int rows = stbtt_BakeFontBitmap(data.data(), 0, pixelHeight, atlas->pixels_.data(), atlas->width_,
                                          atlas->height_ - 4, kFirst, kLast - kFirst + 1, baked.data());
    // Zero means that no character fitted. A negative result means that only some did; it passes,
    // and the rest keep their zeroed entries in `baked`, with no box and no advance.
    if (rows == 0) {
        return Fail("font '" + fontFile.string() + "' has no glyphs to draw");
    }
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
    // The metrics come in the font's own units, so they are scaled to bake pixels to match the
    // glyph offsets.
    atlas->ascent_ = static_cast<float>(ascent) * stbtt_ScaleForPixelHeight(&info, pixelHeight);
    for (const stbtt_bakedchar& c : baked)
        atlas->glyphs_.push_back({c.x0, c.y0, c.x1, c.y1, c.xoff, c.yoff, c.xadvance});
    // The square fills rows 509 to 511, columns 0 to 2. Baking stops at row 507, so row 508 stays
    // empty between glyphs and square.
    for (int y = atlas->height_ - 3; y < atlas->height_; ++y)
        for (int x = 0; x < 3; ++x)
            atlas->pixels_[static_cast<size_t>(y * atlas->width_ + x)] = 255;
    // This is the centre of the square's middle texel, (1.5 / 1024, 510.5 / 512), so filtering
    // with its direct neighbours still gives full coverage.
    atlas->solidUv_ = Vec2(1.5f / static_cast<float>(atlas->width_),
                           (static_cast<float>(atlas->height_) - 1.5f) / static_cast<float>(atlas->height_));
    return atlas;
}

// Anything outside the baked range, control characters included, becomes '?', which keeps the
// index within `glyphs_`.
const GlyphAtlas::Glyph& GlyphAtlas::GlyphOf(uint32_t cp) const {
    if (cp < kFirst || cp > kLast) cp = '?';
    return glyphs_[cp - kFirst];
}

// Adds up advances just as the pen moves in `Layout`, without kerning; the two must agree or
// aligned lines drift. The line must hold no '\n', which would count as a '?'.
float GlyphAtlas::LineWidth(std::string_view line, float scale) const {
    float w = 0;
    for (size_t i = 0; i < line.size();)
        w += GlyphOf(NextCodepoint(line, i)).advance * scale;
    return w;
}

Vec2 GlyphAtlas::Measure(std::string_view text, float size) const {
    const float scale = size / bakeHeight_;
    float widest = 0;
    int lines = 0;
    // The `<=` makes empty text one line and lets a trailing break open another: "a\n" has starts
    // 0 and 2, so it counts two lines.
    for (size_t start = 0; start <= text.size(); ++lines) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        widest = std::max(widest, LineWidth(text.substr(start, end - start), scale));
        start = end + 1;
    }
    return {widest, static_cast<float>(lines) * size};
}

Vec2 GlyphAtlas::Layout(std::string_view text, float size, float align, std::vector<GlyphQuad>& out) const {
    // The widest line must be known before the first quad is placed, because each line is aligned
    // against it.
    const Vec2 block = Measure(text, size);
    const float scale = size / bakeHeight_;
    const float iw = 1.0f / static_cast<float>(width_), ih = 1.0f / static_cast<float>(height_);
    float top = 0;
    for (size_t start = 0; start <= text.size(); top -= size) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(start, end - start);
        float x = (block.x - LineWidth(line, scale)) * align;
        const float baseline = top - ascent_ * scale;
        for (size_t i = 0; i < line.size();) {
            const Glyph& g = GlyphOf(NextCodepoint(line, i));
            // A glyph without a box, such as a space, adds no quad but still moves the pen below.
            if (g.x1 > g.x0) {
                // The bake's y runs down and the text's runs up, hence the subtraction. At scale
                // 0.5 with an ascent of 38 the first baseline is -19, and a `yoff` of -30 puts the
                // glyph's top at -4.
                const float x0 = x + g.xoff * scale, y0 = baseline - g.yoff * scale;
                const float w = static_cast<float>(g.x1 - g.x0) * scale,
                            h = static_cast<float>(g.y1 - g.y0) * scale;
                // `y0` is the top edge, so `min` takes the bottom, while `uvMin` is the glyph's
                // top in the atlas: v runs against y across the quad.
                out.push_back({Vec2(x0, y0 - h), Vec2(x0 + w, y0), Vec2(g.x0 * iw, g.y0 * ih),
                               Vec2(g.x1 * iw, g.y1 * ih)});
            }
            x += g.advance * scale;
        }
        start = end + 1;
    }
    return block;
}

Result<std::filesystem::path> FindFont(const std::filesystem::path& preferred) {
    // An empty variable counts as unset. A path given here or in `preferred` that is not a file
    // fails at once instead of falling through to another font.
    if (const char* env = std::getenv("SINKHOLE_FONT"); env && *env) {
        if (std::filesystem::is_regular_file(env)) return std::filesystem::path(env);
        return Fail("SINKHOLE_FONT names '" + std::string(env) + "', which is not a file");
    }
    if (!preferred.empty()) {
        if (std::filesystem::is_regular_file(preferred)) return preferred;
        return Fail("font '" + preferred.string() + "' is not a file");
    }
    std::optional<std::filesystem::path> found;
#ifdef __EMSCRIPTEN__
    // The web page has no fontconfig: its font is packed with the content (web/CMakeLists.txt).
    if (std::filesystem::is_regular_file(kPackedFontPath)) found = std::filesystem::path(kPackedFontPath);
#else
    if (FcInit()) {
        FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("DejaVu Sans:style=Bold"));
        // fontconfig expects both substitutions on a pattern before it is matched.
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        // The match is the nearest font installed, not necessarily the one asked for.
        if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
            FcChar8* file = nullptr;
            // The string belongs to `match`, so the path is copied out of it before the pattern is
            // destroyed.
            if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file &&
                std::filesystem::is_regular_file(reinterpret_cast<const char*>(file)))
                found = std::filesystem::path(reinterpret_cast<const char*>(file));
            FcPatternDestroy(match);
        }
        FcPatternDestroy(pattern);
        // One look-up per renderer: fontconfig's caches are not worth keeping for the program's life.
        FcFini();
    }
#endif
    // fontconfig may know no fonts at all on a bare machine; the package's own path is worth a look.
    if (!found && std::filesystem::is_regular_file("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"))
        found = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    if (!found)
        return Fail(
            "no font found: install fonts-dejavu-core (and fontconfig) or set SINKHOLE_FONT to a .ttf file");
    return *found;
}

} // namespace sinkhole::render

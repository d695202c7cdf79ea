/*
 * Checks the glyph atlas from font lookup to laid-out text. The layout test gets its atlas through
 * FindFont and Load, then compares the quads Layout produces with the block size Measure reports
 * for the same string. The other tests decode UTF-8 straight through NextCodepoint and read the
 * error text of failed loads, so they run even on a machine without a usable font.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/render/glyph_atlas.h"

using namespace sinkhole;
using namespace sinkhole::render;

namespace {
// Returns null when no font is found or it won't load, which callers turn into a skip rather than
// a failure.
std::unique_ptr<GlyphAtlas> SystemAtlas() {
    auto font = FindFont({});
    if (!font) return nullptr;
    auto atlas = GlyphAtlas::Load(*font);
    return atlas ? std::move(atlas).value() : nullptr;
}
} // namespace

TEST(GlyphAtlas, LaysLinesOutByAlignmentAndMeasuresWhatItLays) {
    auto atlas = SystemAtlas();
    if (!atlas) GTEST_SKIP() << "no system font (fonts-dejavu-core)";
    std::vector<GlyphQuad> quads;
    // Ten quads are expected: eight for "WIDELINE", then indices 8 and 9 for "ab". Two lines at
    // size 40 make the block 80 high, and y runs downwards from 0 into negative values.
    const Vec2 block = atlas->Layout("WIDE LINE\nab", 40, 1.0f, quads);
    EXPECT_EQ(block, atlas->Measure("WIDE LINE\nab", 40));
    EXPECT_FLOAT_EQ(block.y, 80);
    ASSERT_EQ(quads.size(), 10u) << "spaces and line breaks draw nothing";
    for (const GlyphQuad& q : quads) {
        EXPECT_GE(q.min.x, -1);
        EXPECT_LE(q.max.x, block.x + 1);
        EXPECT_LE(q.max.y, 1);
        EXPECT_GE(q.min.y, -block.y - 12) << "descenders may dip a little below the block";
    }
    // Right aligned: the short second line ends where the long first one does.
    EXPECT_NEAR(quads[9].max.x, quads[7].max.x, 4.0f);
    EXPECT_GT(quads[8].min.x, quads[0].min.x + 40);
    EXPECT_NEAR(atlas->Measure("ab", 80).x, 2 * atlas->Measure("ab", 40).x, 0.01f) << "scales with the size";
    // Characters beyond Latin-1 show as '?'.
    EXPECT_FLOAT_EQ(atlas->Measure("\xE2\x82\xAC", 40).x, atlas->Measure("?", 40).x);
    EXPECT_GT(atlas->Measure("\xC3\xA9", 40).x, 0) << "e acute is in the atlas";
}

TEST(GlyphAtlas, DecodesUtf8AndReadsMalformedBytesAsQuestionMarks) {
    const struct {
        const char* text;
        std::vector<uint32_t> codepoints;
    } cases[] = {
        {"A\xC3\xA9", {'A', 0xE9}},       // two-byte sequence
        {"\xE2\x82\xAC!", {0x20AC, '!'}}, // three bytes
        {"\xF0\x9F\x98\x80", {0x1F600}},  // four bytes
        {"\xC3", {'?'}},                  // cut short at the end
        {"\xC3(", {'?', '('}},            // not a continuation: the next byte is kept
        {"\xFF"
         "a",
         {'?', 'a'}}, // never a lead byte
    };
    for (const auto& c : cases) {
        const std::string_view s(c.text);
        std::vector<uint32_t> got;
        // There is no increment here because NextCodepoint moves i past the bytes it used. "\xC3("
        // takes two calls: the first yields '?' and advances one byte, the second reads '('.
        for (size_t i = 0; i < s.size();)
            got.push_back(NextCodepoint(s, i));
        EXPECT_EQ(got, c.codepoints) << c.text;
    }
}

TEST(GlyphAtlas, AMissingOrBrokenFontIsOneClearLine) {
    const auto missing = GlyphAtlas::Load("/nonexistent/font.ttf");
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.error().find("/nonexistent/font.ttf"), std::string::npos);
    const auto notAFont = GlyphAtlas::Load(__FILE__);
    ASSERT_FALSE(notAFont);
    EXPECT_NE(notAFont.error().find("not a TrueType font"), std::string::npos);

    // The variable is cleared before the first assertion, since a failing ASSERT leaves the
    // function at once and would otherwise leak the setting into later tests.
    setenv("SINKHOLE_FONT", "/nonexistent/chosen.ttf", 1);
    const auto chosen = FindFont({});
    unsetenv("SINKHOLE_FONT");
    ASSERT_FALSE(chosen);
    EXPECT_NE(chosen.error().find("SINKHOLE_FONT"), std::string::npos);
    const auto preferred = FindFont("/nonexistent/preferred.ttf");
    ASSERT_FALSE(preferred);
    EXPECT_NE(preferred.error().find("preferred.ttf"), std::string::npos);
}

/*
 * Loads clip lists from JSON text and checks what the audio registry then holds, or how the error
 * begins. Audio is installed in a test world first, because the loader registers its clips there.
 * An error names the source, then the place: a line and column when the text is not JSON,
 * otherwise the path of the offending value.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/audio/audio.h"
#include "support/test_world.h"

using namespace sinkhole;

TEST(AudioSource, ClipFileRegistersNamesLengthsAndRecipes) {
    test::TestWorld t;
    Audio& audio = InstallAudio(t.world);
    const auto problem = LoadClips(audio, R"({"clips": [
        {"name": "Coin", "length": 0.2, "recipe": {"wave": "square", "hz": 880}},
        {"name": "Theme", "length": 12}
    ]})",
                                   "sounds.json");
    ASSERT_TRUE(problem) << problem.error();
    ASSERT_EQ(audio.clipCount(), 2u);
    const AudioClip* coin = audio.clip(audio.FindClip("Coin"));
    ASSERT_NE(coin, nullptr);
    EXPECT_FLOAT_EQ(coin->length, 0.2f);
    ASSERT_TRUE(coin->recipe);
    EXPECT_EQ((*coin->recipe)["hz"], 880);
    EXPECT_FLOAT_EQ(audio.clip(audio.FindClip("Theme"))->length, 12.0f);
    EXPECT_EQ(audio.FindClip("coin"), kNoClip); // names are exact
}

TEST(AudioSource, ClipFileProblemsNameFileAndPlace) {
    struct Case {
        const char* text;
        const char* expected; ///< the start of the message
    };
    // Indexes in a path count from zero, so the negative length of the second clip is reported at
    // /clips/1/length. 3.5e38 fits a double but lies above the largest float, about 3.4e38.
    const Case cases[] = {
        {"{", "sounds.json:line 1, column 2: expected JSON"},
        {R"({"clip": []})", "sounds.json:/: expected an object with an array \"clips\""},
        {R"({"clips": [{"length": 1}]})", "sounds.json:/clips/0/name:"},
        {R"({"clips": [{"name": "A", "length": 1}, {"name": "B", "length": -1}]})",
         "sounds.json:/clips/1/length:"},
        {R"({"clips": [{"name": "A", "length": 3.5e38}]})", "sounds.json:/clips/0/length:"},
        {R"({"clips": [{"name": "A", "length": 1, "recipe": 3}]})", "sounds.json:/clips/0/recipe:"},
    };
    for (const Case& c : cases) {
        test::TestWorld t;
        Audio& audio = InstallAudio(t.world);
        const auto problem = LoadClips(audio, c.text, "sounds.json");
        ASSERT_FALSE(problem) << c.text;
        // rfind from position 0 can match just at the start, so this is a prefix test.
        EXPECT_EQ(problem.error().rfind(c.expected, 0), 0u) << problem.error();
    }
    test::TestWorld t;
    const auto missing = LoadClipFile(InstallAudio(t.world), "/nonexistent/sounds.json");
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.error().find("/nonexistent/sounds.json"), std::string::npos);
}

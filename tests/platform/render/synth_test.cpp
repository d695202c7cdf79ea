/*
 * Renders JSON sound recipes into float samples and judges them by measurement instead of by
 * comparison with stored audio. Pitch is read from the number of sign changes in a stretch of
 * samples, loudness and silence from the largest magnitude in it. Sample positions follow from the
 * fixed rate of 8000 per second, so a quarter second is 2000 samples. Invalid recipes must fail
 * with a message naming the key, and the recipes in the assets go through the same synthesis.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "platform/audio/synth.h"
#include "source_paths.h"

using namespace sinkhole;

namespace {
constexpr int kRate = 8000;

// A wave changes sign twice per cycle, so 200 Hz over one second gives about 400. Zero counts as
// positive, hence pure silence gives 0. The range excludes its end, which must not exceed the
// sample count.
int ZeroCrossings(const std::vector<float>& s, size_t from, size_t to) {
    int n = 0;
    for (size_t i = from + 1; i < to; ++i)
        n += (s[i - 1] < 0) != (s[i] < 0);
    return n;
}
float Peak(const std::vector<float>& s, size_t from, size_t to) {
    float p = 0;
    for (size_t i = from; i < to; ++i)
        p = std::max(p, std::abs(s[i]));
    return p;
}
} // namespace

TEST(Synth, AVoiceHasItsPitchSweepAndEnvelope) {
    std::vector<float> s;
    ASSERT_TRUE(
        Synthesize({{"wave", "sine"}, {"hz", 200}, {"volume", 0.8}, {"release", 0.1}}, 1.0f, kRate, s));
    ASSERT_EQ(s.size(), static_cast<size_t>(kRate));
    EXPECT_NEAR(ZeroCrossings(s, 0, s.size()), 400, 4);
    // Measured from 0.125 to 0.5 seconds, clear of the attack and of the release at the end.
    EXPECT_NEAR(Peak(s, 1000, 4000), 0.8f, 0.02f);
    EXPECT_LT(std::abs(s.back()), 0.01f) << "the release ends in silence, no click";
    EXPECT_LT(std::abs(s.front()), 0.01f) << "so does the attack begin";

    ASSERT_TRUE(Synthesize({{"wave", "square"}, {"hz", 100}, {"toHz", 400}}, 1.0f, kRate, s));
    // From 100 to 400 Hz is two octaves, so the second half has twice the crossings only if pitch
    // rises by equal ratios. A linear sweep would give about 175 and 325, well outside the
    // tolerance.
    EXPECT_NEAR(ZeroCrossings(s, kRate / 2, kRate), 2 * ZeroCrossings(s, 0, kRate / 2), 6)
        << "an octave up in each half";

    ASSERT_TRUE(Synthesize({{"wave", "noise"}, {"decay", 8}}, 1.0f, kRate, s));
    EXPECT_GT(Peak(s, 0, 800), 4 * Peak(s, 7000, 8000)) << "decays";
    std::vector<float> again;
    ASSERT_TRUE(Synthesize({{"wave", "noise"}, {"decay", 8}}, 1.0f, kRate, again));
    EXPECT_EQ(s, again) << "the same recipe always sounds the same";
}

TEST(Synth, TunesPlayTheirNotesAndRestsAndLayersAddUp) {
    std::vector<float> s;
    // 120 bpm, a note every half beat: 0.25 s each; A4, a rest, A5.
    ASSERT_TRUE(Synthesize({{"wave", "sine"}, {"notes", {69, nullptr, 81}}, {"bpm", 120}, {"step", 0.5}},
                           0.75f, kRate, s));
    // Note 69 is 440 Hz: 110 cycles in 0.25 seconds, so 220 crossings. Note 81 doubles that.
    EXPECT_NEAR(ZeroCrossings(s, 0, 2000), 220, 4);
    // Exactly zero: no tail of the first note may reach into the rest.
    EXPECT_EQ(Peak(s, 2000, 4000), 0.0f);
    EXPECT_NEAR(ZeroCrossings(s, 4000, 6000), 440, 6);

    std::vector<float> one, two;
    const nlohmann::json voice = {{"wave", "sine"}, {"hz", 300}, {"volume", 0.3}};
    ASSERT_TRUE(Synthesize(voice, 0.2f, kRate, one));
    ASSERT_TRUE(Synthesize({{"layers", {voice, voice}}}, 0.2f, kRate, two));
    // Two layers at volume 0.3 peak near 0.6, so the sum is exact. Four would reach 1.2, which is
    // what brings the limit of 1 into play below.
    EXPECT_NEAR(two[300], 2 * one[300], 1e-5f);
    ASSERT_TRUE(Synthesize({{"layers", {voice, voice, voice, voice}}}, 0.2f, kRate, two));
    EXPECT_LE(Peak(two, 0, two.size()), 1.0f) << "clipped, never wrapped";
}

TEST(Synth, ABadRecipeNamesTheKeyAndGivesNoSound) {
    const struct {
        nlohmann::json recipe;
        // Text the error must contain; for the recipe that is not an object it is the expected
        // kind instead of a key.
        const char* key;
    } cases[] = {
        {{{"wave", "tuba"}}, "wave"},
        {{{"hz", -5}}, "hz"},
        {{{"volume", 2}}, "volume"},
        {{{"notes", nlohmann::json::array()}}, "notes"},
        {{{"notes", {60, "C"}}}, "notes"},
        {{{"layers", 3}}, "layers"},
        {{{"layers", {{{"wave", "sine"}}, {{"attack", "soon"}}}}}, "attack"},
        {nlohmann::json::array(), "object"},
    };
    for (const auto& c : cases) {
        // Filled beforehand, so finding it empty later proves that a failure clears the caller's
        // buffer.
        std::vector<float> s(10, 1.0f);
        const Result<Done> made = Synthesize(c.recipe, 0.5f, kRate, s);
        ASSERT_FALSE(made) << c.recipe.dump();
        EXPECT_NE(made.error().find(c.key), std::string::npos) << made.error();
        EXPECT_TRUE(s.empty());
    }
    std::vector<float> s;
    // Pins the whole message once, including the allowed range and the rejected value.
    const Result<Done> made = Synthesize({{"hz", -5}}, 0.5f, kRate, s);
    ASSERT_FALSE(made);
    EXPECT_EQ(made.error(), "recipe key 'hz': expected a number from 1 to 20000, got -5");
}

TEST(Synth, EveryShippedRecipeSynthesises) {
    std::ifstream in(std::string(SINKHOLE_SOURCE_ASSETS) + "/sounds.json");
    ASSERT_TRUE(in) << "assets/sounds.json";
    std::stringstream text;
    text << in.rdbuf();
    const nlohmann::json doc = nlohmann::json::parse(text.str());
    std::vector<std::string> names;
    for (const auto& clip : doc["clips"]) {
        std::vector<float> s;
        const std::string name = clip["name"];
        names.push_back(name);
        ASSERT_TRUE(Synthesize(clip["recipe"], clip["length"].get<float>(), kRate, s)) << name;
        EXPECT_GT(Peak(s, 0, s.size()), 0.05f) << name << " is audible";
    }
    // Only these names are required; further clips may exist, but each must still synthesise and
    // be audible.
    for (const char* wanted :
         {"Collect", "Grow", "Bomb", "Shoot", "Land", "Footstep", "Swing", "Hit", "Magnet", "Jump", "Music"})
        EXPECT_NE(std::find(names.begin(), names.end(), wanted), names.end()) << wanted;
}

/*
 * Tests clip parsing, curve sampling, posing and the wrapping of looped time. Most tests hand JSON
 * to Parse and sample the resulting tracks directly, so no animator or frame is involved. One test
 * goes the whole way: it writes a controller and a clip, lets an animator on the rig run frames,
 * then reads transforms and active flags. The time test uses no fixture and compares WrapTime with
 * std::fmod. Position and rotation values are checked within a tolerance, whereas hinted sampling
 * and wrapped time must match bit for bit.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/anim/anim.h"
#include "platform/anim/anim_fixture.h"
#include "platform/anim/anim_parse.h"
#include "platform/core/random.h"

using namespace sinkhole;
using namespace sinkhole::anim_detail;

namespace {

// Every problem the parser reports becomes a test failure here, so callers need not look at the
// problem list. ADD_FAILURE does not stop the test, and the clip is still returned; callers
// therefore assert that it is set before they read its tracks.
std::shared_ptr<Clip> Parse(const std::string& text) {
    std::vector<ContentProblem> problems;
    ProblemSink sink("anim/test.clip.json", problems);
    auto clip = ParseClip(nlohmann::json::parse(text), sink);
    for (const ContentProblem& p : problems)
        ADD_FAILURE() << p.Line();
    return clip;
}

// One row of kCurves. The channel text is placed as the "position" value of a clip of length 3, so
// its keys must lie between 0 and 3 seconds.
struct CurveCase {
    const char* what;
    const char* channel; // the JSON of one channel of the track
    float time;
    float x;
};

// Known values of the x component. Flat Hermite from 0 to 1 is 3u² − 2u³; auto tangents keep evenly
// spaced keys on their straight line; the turning case has one-sided end tangents.
const CurveCase kCurves[] = {
    {"linear, a quarter in", R"([[0, [0,0,0]], [1, [2,0,0]]])", 0.25f, 0.5f},
    {"linear, second segment", R"([[0, [0,0,0]], [1, [2,0,0]], [3, [0,0,0]]])", 2.5f, 0.5f},
    {"before the first key", R"([[0.5, [3,0,0]], [1, [4,0,0]]])", 0.2f, 3.0f},
    {"after the last key", R"([[0, [0,0,0]], [0.5, [4,0,0]]])", 0.9f, 4.0f},
    {"smooth flat", R"({"curve": "smooth", "tangents": "flat", "keys": [[0, [0,0,0]], [1, [1,0,0]]]})", 0.25f,
     0.15625f},
    {"smooth auto, straight keys",
     R"({"curve": "smooth", "keys": [[0, [0,0,0]], [1, [1,0,0]], [2, [2,0,0]]]})", 0.25f, 0.25f},
    {"smooth auto, turning", R"({"curve": "smooth", "keys": [[0, [0,0,0]], [1, [1,0,0]], [2, [0,0,0]]]})",
     0.5f, 0.625f},
};

} // namespace

class AnimationClip : public test::AnimFixture {};

// The smooth rows can be worked by hand. Flat at u = 0.25 gives 3 · 0.0625 − 2 · 0.015625 =
// 0.15625. In the turning row the first key's tangent is 1 and the middle one's is (0 − 0) / 2 =
// 0, so u = 0.5 gives 0.5 from the values plus 0.125 · 1 from the tangent, 0.625.
TEST_F(AnimationClip, PositionKeysInterpolateToKnownValues) {
    for (const CurveCase& c : kCurves) {
        auto clip = Parse(std::string(R"({"length": 3, "tracks": [{"position": )") + c.channel + "}]}");
        ASSERT_TRUE(clip) << c.what;
        EXPECT_NEAR(clip->tracks[0].Sample(c.time).x, c.x, 1e-5f) << c.what;
    }
}

// A player keeps the keys it sampled last as a hint; whatever the hint, the value is the plain one.
TEST_F(AnimationClip, SamplingFromAnyHintGivesTheValueOfAFreshSearch) {
    // The position keys are unevenly spaced and the second track is a smooth rotation, so the hint
    // is tried on segments of different widths and on both kinds of curve.
    auto clip = Parse(R"({"length": 4, "tracks": [
        {"position": [[0, [0,0,0]], [0.5, [1,0,0]], [1, [3,0,0]], [2.5, [2,0,0]], [4, [5,0,0]]]},
        {"rotation": {"curve": "smooth", "keys": [[0, [0,0,0]], [1, [0,90,0]], [3, [45,0,0]]]}} ]})");
    ASSERT_TRUE(clip);
    // Forward in small steps, then backward, jumps, the keys themselves and beyond both ends.
    std::vector<float> times;
    for (float at = 0; at < 4.2f; at += 0.05f)
        times.push_back(at);
    for (float at : {3.9f, 0.7f, 0.5f, 1.0f, 2.5f, 0.0f, 4.0f, -1.0f, 2.6f, 0.2f, 9.0f, 1.0f})
        times.push_back(at);
    for (const Track& track : clip->tracks) {
        // The hint lives outside the loop over times, so whatever one sample leaves in it is what
        // the next sample starts from. Resetting it for each time would test only the hint 0.
        uint32_t hint = 0;
        for (float at : times) {
            const Vec4 hinted = track.Sample(at, hint), fresh = track.Sample(at);
            // Comparing bytes is stricter than comparing floats: it tells 0 from -0, so both ways
            // of finding the keys must lead to the very same arithmetic.
            EXPECT_EQ(std::memcmp(&hinted, &fresh, sizeof hinted), 0) << "at " << at << " hint " << hint;
        }
        // The tracks have five and three keys, so 99 is out of range for both and must not be used
        // as an index unchecked.
        uint32_t stale = 99; // a hint from a longer track
        const Vec4 hinted = track.Sample(1.5f, stale), fresh = track.Sample(1.5f);
        EXPECT_EQ(std::memcmp(&hinted, &fresh, sizeof hinted), 0);
    }
}

// A time that is no number (a clip played at an absurd speed) gives the first key; it must never send
// the search past the keys.
TEST_F(AnimationClip, TimesThatAreNoNumberGiveTheFirstKey) {
    auto clip =
        Parse(R"({"length": 2, "tracks": [{"position": [[0, [1,0,0]], [1, [2,0,0]], [2, [3,0,0]]]}]})");
    ASSERT_TRUE(clip);
    const Track& track = clip->tracks[0];
    // The hints 0 to 2 are valid key indices and 7 lies past the end. NaN compares false with
    // everything, so a search built on comparisons needs a defined answer for it. The infinities
    // behave like ordinary times outside the keys: minus infinity holds the first key, plus
    // infinity the last.
    for (uint32_t hint : {0u, 1u, 2u, 7u}) {
        EXPECT_EQ(track.Sample(NAN, hint).x, 1.0f) << "hint " << hint;
        EXPECT_EQ(track.Sample(-INFINITY, hint).x, 1.0f);
        EXPECT_EQ(track.Sample(INFINITY, hint).x, 3.0f);
    }
}

TEST_F(AnimationClip, RotationKeysAreEulerAndInterpolateAsQuaternionsTheShortWay) {
    auto clip = Parse(R"({"tracks": [
        {"rotation": [[0, [0, 0, 0]], [1, [0, 90, 0]]]},
        {"rotation": [[0, [0, 350, 0]], [1, [0, 10, 0]]]},
        {"rotation": {"curve": "smooth", "keys": [[0, [0, 0, 0]], [1, [90, 0, 0]]]}} ]})");
    ASSERT_TRUE(clip);
    // The sampled vector keeps the real part in w, while the Quat constructor takes it first,
    // hence the reordering.
    auto at = [&](size_t track, float when) {
        const Vec4 v = clip->tracks[track].Sample(when);
        return Quat(v.w, v.x, v.y, v.z);
    };
    // A quaternion and its negative are the same rotation, so the sign of the dot product is
    // dropped. The limit of 1 - 1e-5 lets the two rotations differ by about half a degree.
    auto same = [](Quat a, Quat b) { return std::abs(glm::dot(a, b)) > 1 - 1e-5f; };
    EXPECT_TRUE(same(at(0, 0.5f), QuatFromEuler({0, 45, 0})));
    EXPECT_TRUE(same(at(1, 0.5f), Quat(1, 0, 0, 0))) << "350 to 10 turns through 0, not through 180";
    EXPECT_TRUE(same(at(2, 0.5f), QuatFromEuler({45, 0, 0})));
    // Blending quaternions component by component shortens them between keys, so a sample away
    // from the keys shows that the result is brought back to unit length.
    EXPECT_NEAR(glm::length(at(2, 0.3f)), 1.0f, 1e-5f);
}

TEST_F(AnimationClip, ActiveFlagSteps) {
    auto clip = Parse(R"({"tracks": [{"active": [[0, true], [0.5, false], [0.8, true]]}]})");
    ASSERT_TRUE(clip);
    // The flag comes back in x as 1 or 0 and is never blended. A key takes effect at its own time,
    // so 0.5 already gives 0, and the last key holds afterwards, even at 2.
    const std::pair<float, float> expected[] = {{0, 1}, {0.49f, 1}, {0.5f, 0}, {0.79f, 0}, {0.8f, 1}, {2, 1}};
    for (auto [time, on] : expected)
        EXPECT_EQ(clip->tracks[0].Sample(time).x, on) << "at " << time;
}

TEST_F(AnimationClip, LengthDefaultsToTheLastKeyOrEventAndEventsAreSorted) {
    // There is no "length" here: the last key is at 0.4 and the last event at 0.7, so the clip is
    // 0.7 long. The events are written in reverse order to show that they get sorted.
    auto clip = Parse(R"({"tracks": [{"scale": [[0, 1], [0.4, 2]]}],
        "events": [{"time": 0.7, "method": "B"}, {"time": 0.2, "method": "A", "argument": 1.5}]})");
    ASSERT_TRUE(clip);
    EXPECT_FLOAT_EQ(clip->length, 0.7f);
    EXPECT_EQ(clip->events[0].method, "A");
    // std::get throws if the variant holds another type, so this also checks that 1.5 was stored
    // as a float.
    EXPECT_EQ(std::get<float>(clip->events[0].argument), 1.5f);
    EXPECT_FLOAT_EQ(clip->tracks[0].Sample(0.2f).y, 1.5f) << "one number scales every axis";
}

// The nearest float to 0.7 is slightly below the double 0.7, so a key time kept as a double would
// appear to lie past a length kept as a float.
TEST_F(AnimationClip, AKeyAtTheGivenLengthIsInsideTheClip) {
    // 0.7 is not exact as a float; the last key at the length must still count as inside.
    auto clip = Parse(R"({"length": 0.7, "tracks": [{"position": [[0, [0,0,0]], [0.7, [1,0,0]]]}],
        "events": [{"time": 0.7, "method": "End"}]})");
    ASSERT_TRUE(clip);
    EXPECT_FLOAT_EQ(clip->tracks[0].Sample(0.7f).x, 1);
}

TEST_F(AnimationClip, PosesNestedPartsByPathAndTogglesTheirActiveFlag) {
    Write("anim/rig.controller.json", R"({"states": [{"name": "S", "clip": "anim/rig.clip.json"}]})");
    Write("anim/rig.clip.json", R"({"length": 1, "tracks": [
        {"part": "Body/ArmL", "position": [[0, [0,0,0]], [1, [0,2,0]]], "active": [[0, true], [0.5, false], [0.75, true]]},
        {"part": "", "scale": [[0, 1], [1, 3]]},
        {"part": "Body/Missing", "position": [[0, [5,5,5]]]} ]})");
    MakeAnimator("anim/rig.controller.json");
    // Fifteen frames are a quarter of a second. The arm goes from 0 to 2 in one second and so
    // stands at 0.5; the root's scale goes from 1 to 3 and so stands at 1.5.
    t.Frames(15);
    EXPECT_NEAR(arm->transform().localPosition().y, 0.5f, 1e-4f);
    EXPECT_NEAR(rig->transform().localScale().x, 1.5f, 1e-4f);
    EXPECT_TRUE(arm->activeSelf());
    t.Frames(15);
    EXPECT_FALSE(arm->activeSelf());
    EXPECT_NEAR(arm->transform().localPosition().y, 1.0f, 1e-4f) << "an inactive part still takes its pose";
    t.Frames(15);
    EXPECT_TRUE(arm->activeSelf());
    // The missing part is logged once although 45 frames have run, and the other tracks of the
    // clip still play.
    EXPECT_EQ((*t.log).CountContaining("no part 'Body/Missing'"), 1u);
    EXPECT_EQ(body->transform().localPosition(), Vec3(0)) << "a part the clip does not name is left alone";
}

// A looping clip's time wraps as std::fmod does, to the bit: exact multiples, just either side of
// them, long plays, tiny and odd lengths, and what the fast way leaves to the library.
TEST(AnimationTime, WrapsExactlyAsTheRemainderOfTheLibrary) {
    std::vector<std::pair<double, double>> cases = {{0, 1},
                                                    {1, 1},
                                                    {2, 1},
                                                    {3, 1.5},
                                                    {0.1 * 3, 0.1},
                                                    {0.3, 0.1},
                                                    {1e-300, 1},
                                                    {1e9, 0.7},
                                                    {-0.5, 1},
                                                    {-3.2, 1.1},
                                                    {1, 0},
                                                    {5, -2},
                                                    {1e30, 1},
                                                    {std::nextafter(2.0, 0.0), 1},
                                                    {std::nextafter(2.0, 3.0), 1},
                                                    {std::nextafter(0.9, 1.0), 0.3}};
    // The fixed seed makes every run test the same lengths and times, so a failure can be
    // repeated.
    Random random(7);
    for (int i = 0; i < 20000; ++i) {
        // Two of three lengths are divided by 3, which gives doubles that use more digits than a
        // float holds.
        const double length = random.Range(0.01f, 5.0f) * (i % 3 == 0 ? 1 : 1.0 / 3);
        const double loops = random.Range(0.0f, 1.0f) * (i % 7 == 0 ? 1e6 : 200);
        double t = loops * length;
        if (i % 5 == 0) t = std::round(loops) * length; // a whole count of loops, as far as doubles go
        // Moves the time to the neighbouring double, down for odd i and up for even i. Combined
        // with a whole count of loops, this lands just beside a wrap, where a rounded quotient is
        // easily off by one.
        if (i % 11 == 0) t = std::nextafter(t, i % 2 ? 0.0 : 1e300);
        cases.push_back({t, length});
    }
    for (auto [t, length] : cases) {
        const double wrapped = WrapTime(t, length), library = std::fmod(t, length);
        // A length of 0 gives NaN. Its bits may differ between two correct results, so only the
        // fact that it is NaN is compared.
        if (std::isnan(library)) {
            EXPECT_TRUE(std::isnan(wrapped)) << t << " % " << length;
            continue;
        }
        EXPECT_EQ(std::memcmp(&wrapped, &library, sizeof wrapped), 0)
            << std::hexfloat << t << " % " << length << ": " << wrapped << " vs " << library;
    }
}

// Scene tweens: configured by reflected fields, played by a call, ending in bound calls.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/core/reflect.h"
#include "platform/tween/scene_tween.h"
#include "tween_fixture.h"

namespace sinkhole::test {
namespace {

// Records the scene calls it receives.
class Listener : public Component {
public:
    // Received calls in arrival order, with the argument appended, so a bound call to `Named` with
    // "bot" leaves "Named bot".
    std::vector<std::string> calls;
    // The float that the field tween finds by name and drives.
    float glow = 0;
    void Opened() { calls.push_back("Opened"); }
    void Named(std::string s) { calls.push_back("Named " + s); }
    // The strings given here are the ones the tests use to reach this type: `component =
    // "TweenListener"`, `field = "glow"` and the method names in bindings. Renaming one here
    // breaks those lookups, not the build.
    static void Reflect(TypeBuilder<Listener>& t) {
        t.Name("TweenListener")
            .Field("glow", &Listener::glow)
            .Method("Opened", &Listener::Opened)
            .Method("Named", &Listener::Named);
    }
};

using SceneTweenTest = TweenWorld;

// Builds a binding by hand, holding a reference to the component and a method name that must be
// one `Reflect` registers. Without `arg` the argument stays an empty Value, which suits `Opened`;
// `Named` needs a string.
Binding Call(Component& c, std::string method, Value arg = {}) {
    Binding b;
    b.component = Ref<Component>(&c);
    b.method = std::move(method);
    b.argument = std::move(arg);
    return b;
}

TEST_F(SceneTweenTest, PlaysWhenCalledAndInvokesItsBindingsInOrderAtTheEnd) {
    GameObject& robot = world.CreateObject("robot");
    GameObject& rig = world.CreateObject("rig");
    auto& listener = rig.AddComponent<Listener>();
    auto& st = rig.AddComponent<SceneTween>();
    st.target = Ref<GameObject>(&robot);
    st.kind = SceneTweenKind::LocalPosition;
    st.end = Vec3(0, 0, 5);
    st.duration = 1;
    st.ease = Ease::Linear;
    st.playOnStart = false;
    st.onComplete = {Call(listener, "Opened"), Call(listener, "Named", std::string("bot"))};
    // With `playOnStart` off, half a second of frames must leave the target where it was.
    RunFor(0.5);
    EXPECT_EQ(robot.transform().localPosition(), Vec3(0));
    const MethodInfo* play = TypeOf<SceneTween>().FindMethod("Play");
    ASSERT_NE(play, nullptr);
    play->invoke(st, {}); // as a scene binding calls it
    RunFor(0.5);
    // Half of the one second duration at linear ease is 5 * 0.5 = 2.5. One frame moves z by 5 /
    // 60, about 0.083, so the tolerance of 0.02 also catches a play that starts a frame early or
    // late.
    EXPECT_NEAR(robot.transform().localPosition().z, 2.5f, 0.02f);
    EXPECT_TRUE(listener.calls.empty());
    // Brings the play to 1.1 s, past its end, so position and bindings are both final.
    RunFor(0.6);
    EXPECT_EQ(robot.transform().localPosition(), Vec3(0, 0, 5));
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"Opened", "Named bot"}));
}

TEST_F(SceneTweenTest, PlayOnStartPlaysOnItsFirstFrameAndPlayAgainRestarts) {
    GameObject& o = world.CreateObject("o");
    auto& st = o.AddComponent<SceneTween>();
    st.kind = SceneTweenKind::Scale;
    st.end = Vec3(3);
    st.duration = 1;
    st.ease = Ease::Linear;
    st.loops = 2;
    st.loopType = LoopType::Yoyo;
    world.HeadlessFrame();
    EXPECT_GT(o.transform().localScale().x, 1);
    // This makes 61 frames in all. The second yoyo pass has just begun, so the scale is about 3 -
    // 2 / 60 = 2.97, within the tolerance.
    RunFor(1);
    EXPECT_NEAR(o.transform().localScale().x, 3, 0.05f);
    st.Play(); // the running tween is killed, a new one starts from here
    // Two passes of one second go from about 2.97 to 3 and back. A restart from the original scale
    // of 1 would end at 1 instead and fail the check.
    RunFor(2.1);
    EXPECT_NEAR(o.transform().localScale().x, 3, 0.05f);
    EXPECT_FALSE(st.tween().IsActive());
}

TEST_F(SceneTweenTest, TweensAFloatFieldOfAComponentByName) {
    GameObject& o = world.CreateObject("lamp");
    auto& listener = o.AddComponent<Listener>();
    auto& st = o.AddComponent<SceneTween>();
    st.kind = SceneTweenKind::Field;
    st.component = "TweenListener";
    st.field = "glow";
    st.end = Vec3(8, 0, 0);
    st.duration = 0.5f;
    st.from = true;
    // Must be set before the first frame: the tween plays then, and the value it finds is where a
    // `from` tween ends.
    listener.glow = 2;
    world.HeadlessFrame();
    EXPECT_GT(listener.glow, 7); // from 8 back to 2
    RunFor(0.6);
    EXPECT_EQ(listener.glow, 2);

    st.field = "missing";
    host.log->lines.clear();
    // The changed field name takes effect with this new play, which logs the failed lookup.
    st.Play();
    EXPECT_TRUE(LogLines("no component 'TweenListener' with a float field 'missing'") > 0);
}

TEST_F(SceneTweenTest, SceneValuesParseIntoItsCustomFields) {
    const TypeInfo& type = TypeOf<SceneTween>();
    SceneTween st;
    // Parses one JSON value into `st` through the field's reflection data: the lookup goes by
    // scene name, and `address` yields the place inside `st` to write. The result tests true on
    // success and carries a message in `error()` on refusal.
    auto parse = [&](const char* name, const nlohmann::json& v) {
        const FieldInfo* f = type.FindField(name);
        return f->parse(f->address(st), v);
    };
    EXPECT_TRUE(parse("kind", "rotation"));
    EXPECT_EQ(st.kind, SceneTweenKind::Rotation);
    EXPECT_TRUE(parse("ease", "OutBack"));
    EXPECT_EQ(st.ease, Ease::OutBack);
    EXPECT_TRUE(parse("ease", "Springy")); // unknown names fall back, as everywhere
    EXPECT_EQ(st.ease, Ease::OutQuad);
    EXPECT_TRUE(parse("loopType", "Yoyo"));
    EXPECT_EQ(st.loopType, LoopType::Yoyo);
    // What is refused names what was expected.
    EXPECT_NE(parse("kind", "wobble").error().find("localPosition"), std::string::npos);
    EXPECT_NE(parse("ease", 3).error().find("ease name"), std::string::npos);
    EXPECT_NE(parse("loopType", "PingPong").error().find("Yoyo"), std::string::npos);
}

TEST(SceneTween, WithoutTheTweenModulePlayLogsAndDoesNothing) {
    // A plain world instead of the fixture, because the fixture installs the tween module.
    TestWorld bare;
    GameObject& o = bare.world.CreateObject("o");
    auto& st = o.AddComponent<SceneTween>();
    st.playOnStart = false;
    st.Play();
    ASSERT_EQ(bare.log->lines.size(), 1u);
    EXPECT_NE(bare.log->lines[0].text.find("InstallTweens"), std::string::npos);
    EXPECT_EQ(bare.world.faultCount(), 0);
}

TEST(SceneTween, RegistersUnderItsSceneName) {
    TypeRegistry registry;
    RegisterTweenTypes(registry);
    // Compares addresses, so the registry must hand out the very TypeInfo that `TypeOf` returns,
    // not a copy.
    EXPECT_EQ(registry.Find("SceneTween"), &TypeOf<SceneTween>());
}

} // namespace
} // namespace sinkhole::test

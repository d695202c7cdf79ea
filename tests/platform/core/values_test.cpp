/*
 * Checks float formatting against a table of exact texts, then drives bindings against a component
 * that records its calls. A binding names a method and reaches it through a component or object
 * reference; Invoke acts at once, so results are read without running a frame. The world's fault
 * count separates refused calls from successful ones.
 */
#include <gtest/gtest.h>

#include "platform/core/binding.h"
#include "platform/core/format.h"
#include "support/test_world.h"

using namespace sinkhole;

TEST(FloatToText, GeneralFormatWithSevenSignificantDigits) {
    // Eight digits push 12345678 into exponent form, rounded to 1.234568E+07, while 1234567 still
    // fits plainly. At the small end, 0.0001 stays plain and 0.00001 does not.
    const std::pair<float, const char*> cases[] = {
        {12.0f, "12"},          {12.5f, "12.5"},       {2.0f / 3.0f, "0.6666667"}, {-1.0f, "-1"},
        {0.00001f, "1E-05"},    {12345678.0f, "1.234568E+07"}, {0.0001f, "0.0001"}, {1234567.0f, "1234567"},
        {0.0f, "0"},            {100.0f, "100"},       {0.1f, "0.1"},
    };
    for (auto& [v, text] : cases) EXPECT_EQ(FloatToText(v), text) << v;
}

namespace {
struct Target : Component {
    std::vector<std::string> calls;
    // Differs from the 9 set later, so a binding that read the field too early would record
    // "SetLevel 4".
    int level = 4;
    void Restart() { calls.push_back("Restart"); }
    void SetLevel(int v) { calls.push_back("SetLevel " + std::to_string(v)); }
    void Scale(float v) { calls.push_back("Scale " + FloatToText(v)); }
    // Bindings find members by these strings, so they must match the names used in the tests.
    static void Reflect(TypeBuilder<Target>& t) {
        t.Name("Target").Field("level", &Target::level).Method("Restart", &Target::Restart)
            .Method("SetLevel", &Target::SetLevel).Method("Scale", &Target::Scale);
    }
};
} // namespace

TEST(Binding, CallsTheNamedMethodWithAFixedOrFieldReadArgument) {
    test::TestWorld t;
    auto& target = t.world.CreateObject("T").AddComponent<Target>();
    Binding fixed{.component = Ref<Component>(&target), .method = "Scale", .argument = 2};
    fixed.Invoke();
    Binding read{.component = Ref<Component>(&target), .method = "SetLevel"};
    read.argumentSource = Ref<Component>(&target);
    read.argumentField = "level";
    target.level = 9; // read at the moment of the call
    read.Invoke();
    Binding byObject{.object = Ref<GameObject>(&target.gameObject()), .method = "Restart"};
    byObject.Invoke();
    EXPECT_EQ(target.calls, (std::vector<std::string>{"Scale 2", "SetLevel 9", "Restart"}));
    EXPECT_EQ(t.world.faultCount(), 0);
}

TEST(Binding, MistakesOfTheSceneAreFaultsNotCrashes) {
    test::TestWorld t;
    auto& target = t.world.CreateObject("T").AddComponent<Target>();
    Binding unknown{.component = Ref<Component>(&target), .method = "Nope"};
    unknown.Invoke();
    Binding wrongArg{.component = Ref<Component>(&target), .method = "SetLevel", .argument = std::string("x")};
    wrongArg.Invoke();
    Binding absent{.component = {}, .method = "Restart"};
    absent.Invoke();
    // One fault each for the unknown method, the string given to an int parameter and the empty
    // reference.
    EXPECT_EQ(t.world.faultCount(), 3);
    EXPECT_TRUE(target.calls.empty());
}

TEST(Binding, EveryComponentSwitchesItselfAndItsObject) {
    test::TestWorld t;
    GameObject& o = t.world.CreateObject("T");
    auto& target = o.AddComponent<Target>();
    target.SetEnabled(false);
    // Target does not register SetEnabled itself, and the call works although the component is
    // disabled.
    Binding enable{.component = Ref<Component>(&target), .method = "SetEnabled", .argument = true};
    enable.Invoke();
    EXPECT_TRUE(target.enabled());
    Binding hide{.object = Ref<GameObject>(&o), .method = "SetActive", .argument = false};
    hide.Invoke();
    EXPECT_FALSE(o.activeSelf());
    // The object is inactive here, yet a component reference still reaches it and switches it on.
    Binding show{.component = Ref<Component>(&target), .method = "SetActive", .argument = true};
    show.Invoke();
    EXPECT_TRUE(o.activeSelf());
    EXPECT_EQ(t.world.faultCount(), 0);
}

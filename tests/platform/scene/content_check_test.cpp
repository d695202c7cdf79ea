/*
 * Writes small content trees to disk, runs CheckContent over them and compares the reported
 * problems by file, place and message. Most tests then open the same tree with Content::Open and
 * some load its scene into a world, to show which problems stop which stage. A faulty build list
 * already stops the opening, a broken scene stops only its own loading, and an empty required
 * field is reported but stops neither. The last test covers custom checkers and checking a chosen
 * list of files.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/scene/test_types.h"
#include "support/test_world.h"

namespace sinkhole::test {
namespace {

using ::testing::HasSubstr;

// Gives one line per problem and an empty string for none, so comparing with "" asserts that there
// are no problems and prints them if there are.
std::string Lines(const std::vector<ContentProblem>& problems) {
    std::string out;
    for (const auto& p : problems)
        out += p.Line() + "\n";
    return out;
}

// All three conditions must hold for one and the same problem. The file must match exactly, the
// place only from its start, and the fragment may be anywhere in the message. Other problems in
// the list do not matter, so a test that allows no extras has to check the size or the full text
// as well.
bool Has(const std::vector<ContentProblem>& problems, const std::string& file, const std::string& place,
         const std::string& fragment) {
    for (const auto& p : problems)
        if (p.file == file && p.place.rfind(place, 0) == 0 && p.message.find(fragment) != std::string::npos)
            return true;
    return false;
}

// One faulty object and the single problem it must cause. The object's text is pasted into a scene
// behind the common objects, so it has to be valid JSON unless the syntax is what the case tests.
struct BrokenCase {
    const char* what;
    const char* objects; // the objects list of scenes/s.json
    const char* place;   // expected place (a prefix of it)
    const char* fragment;
};

// Objects every case may refer to: "t" carries a Target, "e" an Everything (its required field set).
const char* kCommon = R"({"name": "T", "id": "t", "components": {"Target": {}}},
                         {"name": "E", "id": "e", "components": {"Everything": {"needed": {"ref": "t"}}}})";

const BrokenCase kBroken[] = {
    {"malformed JSON names line and column", R"({"name": "A",, })", "line 4, column 14", "malformed JSON"},
    {"unknown component type", R"({"name": "A", "components": {"Nope": {}}})",
     "objects[2](A).components.Nope", "unknown component type 'Nope'"},
    {"unknown field", R"({"name": "A", "components": {"Target": {"speedy": 1}}})",
     "objects[2](A).components.Target.speedy", "unknown field 'speedy' of Target"},
    {"unknown object key", R"({"name": "A", "positon": [0, 0, 0]})", "objects[2].positon", "unknown key"},
    {"wrong value kind", R"({"name": "A", "components": {"Everything": {"needed": null, "count": "x"}}})",
     "objects[2](A).components.Everything.count", "expected an integer, got a string"},
    {"wrong list element", R"({"name": "A", "components": {"Everything": {"numbers": [1, "a"]}}})",
     "objects[2](A).components.Everything.numbers[1]", "expected an integer"},
    {"bad colour", R"({"name": "A", "components": {"Everything": {"tint": "#12345"}}})",
     "objects[2](A).components.Everything.tint", "expected a colour"},
    {"bad custom value", R"({"name": "A", "components": {"Everything": {"mode": "medium"}}})",
     "objects[2](A).components.Everything.mode", "expected \"slow\" or \"fast\""},
    {"bad transform", R"({"name": "A", "rotation": [0, 90]})", "objects[2](A).rotation", "Euler angles"},
    {"dangling reference", R"({"name": "A", "components": {"Everything": {"other": {"ref": "ghost"}}}})",
     "objects[2](A).components.Everything.other", "no object or component with id 'ghost'"},
    {"duplicate id", R"({"name": "A", "id": "t"})", "objects[2](A).id", "duplicate id 't'"},
    {"reference to a component the target lacks",
     R"({"name": "A", "components": {"Everything": {"target": {"ref": "e", "component": "Target"}}}})",
     "objects[2](A).components.Everything.target", "object 'e' has no Target component"},
    {"reference to a component of the wrong type",
     R"({"name": "A", "components": {"Everything": {"target": {"ref": "e", "component": "Everything"}}}})",
     "objects[2](A).components.Everything.target", "Everything is not a Target"},
    {"binding to an undeclared method",
     R"({"name": "A", "components": {"Everything": {"onPress": {"target": "t", "component": "Target", "method": "Jump"}}}})",
     "objects[2](A).components.Everything.onPress.method", "Target has no scene-callable method 'Jump'"},
    {"object-wide binding nobody declares",
     R"({"name": "A", "components": {"Everything": {"onPress": {"target": "e", "method": "Restart"}}}})",
     "objects[2](A).components.Everything.onPress.method", "no component on object 'e' declares"},
    {"binding with the wrong argument kind",
     R"({"name": "A", "components": {"Everything": {"onPress": {"target": "t", "method": "SetCount", "arg": "three"}}}})",
     "objects[2](A).components.Everything.onPress.arg", "Target.SetCount takes an int, got a string"},
    {"binding missing its argument",
     R"({"name": "A", "components": {"Everything": {"onPress": {"target": "t", "method": "SetCount"}}}})",
     "objects[2](A).components.Everything.onPress.arg", "takes an int, got no argument"},
    {"argument for a method that takes none",
     R"({"name": "A", "components": {"Everything": {"onPress": {"target": "t", "method": "Restart", "arg": 1}}}})",
     "objects[2](A).components.Everything.onPress.arg", "takes no argument"},
    {"argFrom a field that cannot be read",
     R"({"name": "A", "components": {"Everything": {"onPress": {"target": "t", "method": "Say", "argFrom": {"ref": "e", "component": "Everything", "field": "offset"}}}}})",
     "objects[2](A).components.Everything.onPress.argFrom.field", "cannot be read as an argument"},
    {"argFrom of the wrong kind",
     R"({"name": "A", "components": {"Everything": {"onPress": {"target": "t", "method": "SetFlag", "argFrom": {"ref": "e", "component": "Everything", "field": "label"}}}}})",
     "objects[2](A).components.Everything.onPress.argFrom", "takes a bool, got a string"},
    {"argFrom the instance of a type that keeps none",
     R"({"name": "A", "components": {"Everything": {"onSay": {"target": "t", "method": "Say", "argFrom": {"instance": "Everything", "field": "label"}}}}})",
     "objects[2](A).components.Everything.onSay.argFrom.instance", "not a single-instance type"},
    {"argFrom an instance field that cannot be read",
     R"({"name": "A", "components": {"Everything": {"onSay": {"target": "t", "method": "Say", "argFrom": {"instance": "Registered", "field": "where"}}}}})",
     "objects[2](A).components.Everything.onSay.argFrom.field", "cannot be read as an argument"},
    {"argFrom an instance of the wrong kind",
     R"({"name": "A", "components": {"Everything": {"onSay": {"target": "t", "method": "SetFlag", "argFrom": {"instance": "Registered", "field": "label"}}}}})",
     "objects[2](A).components.Everything.onSay.argFrom", "takes a bool, got a string"},
    {"missing prefab file", R"({"prefab": "prefabs/none.json"})", "objects[2].prefab",
     "'prefabs/none.json' does not exist"},
    {"prefab path leaving the root", R"({"prefab": "../x.json"})", "objects[2].prefab",
     "relative to the content root"},
    {"override of nothing", R"({"prefab": "prefabs/item.json", "overrides": {"Nope/X": {}}})",
     "objects[2](Item).overrides.Nope/X", "no component 'Nope/X' on the root of prefabs/item.json"},
    {"override of an unknown field",
     R"({"prefab": "prefabs/item.json", "overrides": {"Everything": {"sped": 1}}})",
     "objects[2](Item).overrides.Everything.sped", "unknown field 'sped'"},
    {"misspelt field", R"({"name": "A", "components": {"Everything": {"cont": 1}}})",
     "objects[2](A).components.Everything.cont", "; did you mean 'count'?"},
    {"misspelt component type", R"({"name": "A", "components": {"Targte": {}}})",
     "objects[2](A).components.Targte", "unknown component type 'Targte'; did you mean 'Target'?"},
    {"misspelt prefab file", R"({"prefab": "prefabs/iten.json"})", "objects[2].prefab",
     "does not exist under the content root; did you mean 'prefabs/item.json'?"},
    {"repeat without copies", R"({"name": "A", "repeat": {"count": 0}})", "objects[2].repeat.count",
     "at least 1"},
    // Numbers a double holds and a float does not, in every place a scene keeps a float.
    {"float field beyond a float", R"({"name": "A", "components": {"Everything": {"speed": 1e39}}})",
     "objects[2](A).components.Everything.speed",
     "expected a number, got 1e+39, beyond what a float holds (-3.4e38 to 3.4e38)"},
    {"vector element beyond a float", R"({"name": "A", "position": [0, 3.5e38, 0]})",
     "objects[2](A).position",
     "expected an array of 3 numbers, got an array of 3 whose [1] is 3.5e+38, beyond what a float holds"},
    {"vector element of the wrong kind",
     R"({"name": "A", "components": {"Everything": {"size": [0, "up"]}}})",
     "objects[2](A).components.Everything.size",
     "expected an array of 2 numbers, got an array of 2 whose [1] is a string"},
    {"colour beyond a float", R"({"name": "A", "components": {"Everything": {"tint": [1, 1, -1e39]}}})",
     "objects[2](A).components.Everything.tint", "whose [2] is -1e+39, beyond what a float holds"},
    {"one scale beyond a float", R"({"name": "A", "scale": 1e39})", "objects[2](A).scale",
     "expected a number from -3.4e38 to 3.4e38, got 1e+39"},
    {"binding argument beyond a float",
     R"({"name": "A", "components": {"Everything": {"onSpeed": {"target": "t", "method": "SetSpeed", "arg": 1e39}}}})",
     "objects[2](A).components.Everything.onSpeed.arg", "expected a number from -3.4e38 to 3.4e38"},
    {"repeat step beyond a float", R"({"name": "A", "repeat": {"count": 2, "step": [1e39, 0, 0]}})",
     "objects[2].repeat.step", "whose [0] is 1e+39"},
    {"broken prefab used by the scene", R"({"prefab": "prefabs/broken.json"})", "objects[2].prefab",
     "does not load because prefabs/broken.json failed"},
};

TEST(ContentCheck, BrokenScenesNameFilePlaceAndExpectation) {
    TypeRegistry types = TestTypes();
    for (const BrokenCase& c : kBroken) {
        SCOPED_TRACE(c.what);
        // Builds a fresh tree for each case. The item prefab is sound apart from its empty
        // required field, and the broken one has an unknown field. Both are present in every case,
        // so problems other than the expected one may be reported, which is why the check searches
        // for a match instead of counting.
        TempContent content(
            {{"build.json", R"({"scenes": ["scenes/s.json"]})"},
             {"prefabs/item.json", R"({"name": "Item", "components": {"Everything": {"needed": null}}})"},
             {"prefabs/broken.json", R"({"name": "B", "components": {"Target": {"nope": 1}}})"},
             {"scenes/s.json", std::string("{\"objects\": [\n") + kCommon + ",\n" + c.objects + "]}"}});
        const auto problems = CheckContent(content.root, types);
        EXPECT_TRUE(Has(problems, "scenes/s.json", c.place, c.fragment)) << Lines(problems);

        // The same scene does not load; the error is the first problem's line.
        auto opened = Content::Open(content.root, types);
        // Opening succeeds although the scene is broken, because the build list is in order; the
        // failure comes only when the scene is loaded.
        ASSERT_TRUE(opened);
        auto& loaded = *opened;
        TestWorld tw;
        // The world gets a pointer to the source, so the opened content has to outlive it. Being
        // declared later, the test world is destroyed first.
        tw.world.SetSceneSource(&loaded->source());
        // The number is the scene's position in the build list, which has just one entry here.
        EXPECT_FALSE(tw.world.LoadNow(0));
        EXPECT_THAT(tw.world.loadError().value_or(""), HasSubstr("scenes/s.json:"));
        // A failed load must leave nothing behind, not even the two sound objects that precede the
        // faulty one.
        EXPECT_TRUE(tw.world.roots().empty());
    }
}

// Faults in the build list are reported against build.json and, unlike faults inside a scene, make
// Content::Open itself fail.
TEST(ContentCheck, BuildListProblems) {
    TypeRegistry types = TestTypes();
    const struct {
        const char* what;
        std::map<std::string, std::string> files;
        const char* place;
        const char* fragment;
    } cases[] = {
        {"no build list", {{"scenes/a.json", R"({"objects": []})"}}, "file", "has no build list"},
        {"not a list", {{"build.json", R"({"scenes": "scenes/a.json"})"}}, "scenes", "a list of scene paths"},
        {"empty list", {{"build.json", R"({"scenes": []})"}}, "scenes", "the build list is empty"},
        {"missing scene",
         {{"build.json", R"({"scenes": ["scenes/gone.json"]})"}},
         "scenes[0]",
         "'scenes/gone.json' does not exist"},
        {"not a path",
         {{"build.json", R"({"scenes": [3, "/etc/passwd"]})"}},
         "scenes[1]",
         "relative to the content root"},
        {"malformed", {{"build.json", "{\"scenes\": [\n\"a\"\n"}}, "line 3", "malformed JSON"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempContent content(c.files);
        const auto problems = CheckContent(content.root, types);
        EXPECT_TRUE(Has(problems, "build.json", c.place, c.fragment)) << Lines(problems);
        auto opened = Content::Open(content.root, types);
        // Stops the test before error() is read from a result that holds content.
        ASSERT_FALSE(opened);
        // The error of a failed opening is itself a list of problems, so the same search applies,
        // and it must include what the checker reported.
        EXPECT_TRUE(Has(opened.error(), "build.json", c.place, c.fragment));
    }
}

TEST(ContentCheck, ShippedFixtureIsCleanAndRequiredFieldsAreReportedWithoutBlockingLoads) {
    TypeRegistry types = TestTypes();
    // Compares the full text, so even one unexpected problem in the fixture fails the test and
    // shows up in the output.
    EXPECT_EQ(Lines(CheckContent(Fixture("good"), types)), "");

    // The component is present but its required field is not written at all, whereas the prefab in
    // the broken-scene test sets it to null.
    TempContent content(
        {{"build.json", R"({"scenes": ["scenes/s.json"]})"},
         {"scenes/s.json", R"({"objects": [{"name": "A", "components": {"Everything": {}}}]})"}});
    const auto problems = CheckContent(content.root, types);
    // Exactly one problem is wanted, and the check also protects the access to the first element
    // below.
    ASSERT_EQ(problems.size(), 1u) << Lines(problems);
    // Pins the complete form of a line: file, colon, place, colon, then what is wrong and what was
    // expected.
    EXPECT_EQ(problems[0].Line(), "scenes/s.json:objects[0](A).components.Everything.needed: required field "
                                  "left empty: expected an object "
                                  "reference {\"ref\": ID}");
    auto opened = Content::Open(content.root, types);
    ASSERT_TRUE(opened);
    auto& loaded = *opened;
    TestWorld tw;
    tw.world.SetSceneSource(&loaded->source());
    // The load succeeds despite the reported problem, and the world's log carries the warning
    // instead. Turning empty required fields into load errors would break this.
    EXPECT_TRUE(tw.world.LoadNow(0));
    EXPECT_TRUE(LogHas(*tw.log, "required field left empty"));
}

// A binding that reads the registered instance of a type finds none when no object of the scene carries
// that type: reported like a required field, and the scene still loads.
TEST(ContentCheck, ABindingReadingAnInstanceNoObjectCarriesIsReported) {
    TypeRegistry types = TestTypes();
    // Object A refers to itself for its required field, so that field adds no problem of its own.
    // The binding's target "t" is declared after A, so references must resolve whatever the order
    // of the objects. That leaves the instance lookup as the only thing that can be reported.
    const std::string binding =
        R"({"name": "A", "components": {"Everything": {"needed": {"ref": "A"}, "onSay":
        {"target": "t", "method": "Say", "argFrom": {"instance": "Registered", "field": "label"}}}}, "id": "A"},
        {"name": "T", "id": "t", "components": {"Target": {}}})";
    // Both passes use the same binding and differ only in one added object with a Registered
    // component, so a change in the result can come only from that object.
    for (const bool carried : {false, true}) {
        SCOPED_TRACE(carried ? "carried" : "not carried");
        TempContent content(
            {{"build.json", R"({"scenes": ["scenes/s.json"]})"},
             {"scenes/s.json", "{\"objects\": [" + binding +
                                   (carried ? R"(, {"name": "R", "components": {"Registered": {}}})" : "") +
                                   "]}"}});
        const auto problems = CheckContent(content.root, types);
        // The full text is compared, so the pass without the object must give this one problem and
        // no other. The final newline is the one Lines puts after each problem.
        EXPECT_EQ(
            Lines(problems),
            carried
                ? ""
                : "scenes/s.json:objects[0](A).components.Everything.onSay.argFrom.instance: no object of "
                  "this scene has a Registered component, so none is registered when the binding calls; "
                  "expected one in the scene\n");
    }
}

TEST(ContentCheck, CheckersAndNamedFilesIncludingOnesOutsideTheRoot) {
    TypeRegistry types = TestTypes();
    // The build list names only the empty scene, so whatever is reported for the two anim files
    // comes from looking through the root, not from following references. One of them parses but
    // has a negative length, the other breaks off in the middle.
    TempContent content({{"build.json", R"({"scenes": ["scenes/s.json"]})"},
                         {"scenes/s.json", R"({"objects": []})"},
                         {"anim/clip.json", R"({"length": -1})"},
                         {"anim/bad.json", R"({"length": )"},
                         {"prefabs/item.json", R"({"name": "Item"})"}});
    // A second directory holding a single scene and no prefabs. If its prefab paths were resolved
    // beside the scene, the first one would be missing too.
    TempContent outside(std::map<std::string, std::string>{
        {"elsewhere.json",
         R"({"objects": [{"prefab": "prefabs/item.json"}, {"prefab": "prefabs/no.json"}]})"}});
    std::vector<std::string> seen;
    // The checker is chosen by the path prefix and gets the parsed document along with the list to
    // add problems to. It notes each file it is called for, so the test can tell which ones
    // reached it.
    RegisterContentChecker("anim/", [&](const std::filesystem::path& file, const nlohmann::json& doc,
                                        std::vector<ContentProblem>& out) {
        seen.push_back(file.generic_string());
        // A document without a length counts as 0 and passes; the -1 in clip.json does not.
        if (doc.value("length", 0) < 0)
            out.push_back({file.generic_string(), "length", "expected a length of at least 0"});
    });

    // Without a list of files the whole root is checked.
    const auto all = CheckContent(content.root, types);
    EXPECT_TRUE(Has(all, "anim/clip.json", "length", "at least 0")) << Lines(all);
    EXPECT_TRUE(Has(all, "anim/bad.json", "line 1", "malformed JSON")) << Lines(all);
    // A file that does not parse never reaches the checker, and the prefab lies outside its
    // prefix. This has to be compared before the next CheckContent call, which sends clip.json
    // through the checker again and would add a second entry.
    EXPECT_EQ(seen, (std::vector<std::string>{"anim/clip.json"}));

    // Named files only: the outside scene's prefabs resolve against the root.
    const std::filesystem::path elsewhere = outside.root / "elsewhere.json";
    // One file is outside the root and the other inside it, both given by their full paths.
    const auto named = CheckContent(content.root, types, {elsewhere, content.root / "anim/clip.json"});
    // Two problems in all: bad.json is not on the list and so goes unreported, and item.json is
    // found under the content root, leaving one problem for each named file.
    ASSERT_EQ(named.size(), 2u) << Lines(named);
    // A file outside the root is reported under its path as given, while the one inside appears
    // relative to the root, as in the check of everything.
    EXPECT_TRUE(Has(named, elsewhere.string(), "objects[1].prefab", "'prefabs/no.json' does not exist"))
        << Lines(named);
    EXPECT_TRUE(Has(named, "anim/clip.json", "length", "at least 0"));
}

} // namespace
} // namespace sinkhole::test

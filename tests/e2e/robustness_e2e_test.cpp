// Bad files, bad stored values and bad options, as a new user meets them: one located line and exit 2,
// never a crash, a hang or silence.
#include <gtest/gtest.h>

#include <functional>

#include "run_game.h"
#include "source_paths.h"

using namespace sinkhole::e2e;
namespace fs = std::filesystem;

namespace {
// The relative tail climbs two folders from the fixtures to the shipped levels. Tests that edit
// content work on a copy of this folder, so the originals stay as they are.
const fs::path kShipped = fs::path(SINKHOLE_TEST_FIXTURES) / "../../levels";

// A copy of the shipped content with one file's text changed.
void CopyWith(const TempFolder& tmp, const std::string& file,
              const std::function<std::string(std::string)>& edit) {
    // The target must not exist yet: without an overwrite option, copying onto files already there
    // is an error. So each temporary folder takes one CopyWith.
    fs::copy(kShipped, tmp / "levels", fs::copy_options::recursive);
    // The edit receives the whole text of the file and returns the whole new text. The old text is
    // read in full before the file is written.
    WriteText(tmp / "levels" / file, edit(ReadText(tmp / "levels" / file)));
}

// Changes the first match only, so replacing "{" in a JSON file touches the brace that opens its
// root object. When `from` is missing, the test is marked failed and the text comes back
// unchanged.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    // An EXPECT, because the ASSERT macros return without a value and cannot be used in a function
    // that returns a string. The streamed `from` shows which piece of the shipped content is no
    // longer there.
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    // The search resumes one character after the last match, so overlapping matches count too:
    // "aa" is found twice in "aaa". `part` should not be empty, as that matches at every position.
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}
} // namespace

// What `check` refuses does not load, with the same located line; what loads passes `check`.
TEST(BrokenContent, CheckAndRunRefuseItAlikeWithAFileAndAPlace) {
    struct Case {
        const char* what;
        const char* file;
        std::function<std::string(std::string)> edit;
        const char* fragment; // in check's output and in run's one line
    };
    // The brackets balance, 600 opened and 600 closed, so the value is well-formed JSON and only
    // its depth can be the reason to refuse it.
    const std::string deep = std::string(600, '[') + std::string(600, ']');
    const Case cases[] = {
        {"a number too large for a double", "prefabs/enemy.json",
         [](std::string t) { return Replace(t, "\"mass\": 2", "\"mass\": 1e999"); },
         "prefabs/enemy.json:line 8"},
        {"in an animation clip", "anim/enemy_run.clip.json",
         [](std::string t) { return Replace(t, "{", "{ \"length2\": 1e999, "); },
         "anim/enemy_run.clip.json:line"},
        {"children nested 600 deep", "scenes/level01.json",
         [](std::string t) {
             // Each of the 600 rounds opens an object and its "children" array, and the second
             // loop closes both with "]}" around the leaf. The text stays well-formed, far past
             // the limit of 64.
             std::string nest;
             for (int i = 0; i < 600; ++i)
                 nest += "{\"name\": \"n\", \"children\": [";
             nest += "{\"name\": \"leaf\"}";
             for (int i = 0; i < 600; ++i)
                 nest += "]}";
             // The nest goes in as the first element, and the comma after it relies on the level
             // already having at least one object in the list.
             return Replace(t, "\"objects\": [", "\"objects\": [" + nest + ",");
         },
         "nested deeper than 64"},
        {"a field value nested deep", "prefabs/enemy.json",
         [deep](std::string t) { return Replace(t, "\"mass\": 2", "\"mass\": " + deep); },
         "nested deeper than 64"},
        {"100,000 copies", "scenes/level01.json",
         [](std::string t) {
             return Replace(t, "\"objects\": [",
                            "\"objects\": [{\"name\": \"Many\", \"repeat\": {\"count\": 100000}},");
         },
         "scenes/level01.json:objects[0].repeat.count: more than 20000"},
        {"1000 x 1000 copies", "scenes/level01.json",
         [](std::string t) {
             // Each axis alone is below the limit of 20000, but 1000 x 1000 x 1 makes 1,000,000
             // copies, so this row passes only if the product is what gets limited.
             return Replace(t, "\"objects\": [",
                            "\"objects\": [{\"name\": \"Grid\", \"repeat\": {\"count\": [1000, 1000, 1]}},");
         },
         "objects[0].repeat.count: more than 20000"},
        {"a controller outside the root", "prefabs/enemy.json",
         [](std::string t) { return Replace(t, "anim/enemy.controller.json", "../enemy.controller.json"); },
         "Animator.controller: does not load because ../enemy.controller.json failed"},
        {"a missing controller", "prefabs/enemy.json",
         [](std::string t) { return Replace(t, "anim/enemy.controller.json", "anim/gone.controller.json"); },
         "Animator.controller: does not load because anim/gone.controller.json failed"},
        {"an unknown sound clip", "prefabs/player.json",
         [](std::string t) { return Replace(t, "\"MagnetSFX\": \"Magnet\"", "\"MagnetSFX\": \"Nope\""); },
         "MagnetSFX: no sound clip named 'Nope'"},
        {"a broken clip", "anim/enemy_run.clip.json",
         [](std::string t) { return Replace(t, "{", "{ \"bogus\": 1, "); }, "anim/enemy_run.clip.json:bogus"},
    };
    for (const Case& c : cases) {
        // All rows share the same EXPECT lines, so the trace is what tells which row failed.
        SCOPED_TRACE(c.what);
        // A fresh folder for each row keeps one row's damage out of the next. Both commands below
        // then read the same damaged copy.
        TempFolder tmp;
        CopyWith(tmp, c.file, c.edit);
        const RunResult check = RunSinkhole({"check", "--levels", (tmp / "levels").string()});
        // The two commands differ in status for the same fault: `check` ends with 1 when it finds
        // problems, `run` with 2 when it cannot start.
        EXPECT_EQ(check.exitCode, 1) << check.output;
        EXPECT_NE(check.output.find(c.fragment), std::string::npos) << check.output;
        const RunResult run =
            RunSinkhole({"run", "--levels", (tmp / "levels").string(), "--data-dir", (tmp / "data").string(),
                         "--scene", "1", "--seconds", "2", "--strict"});
        EXPECT_EQ(run.exitCode, 2) << run.output;
        EXPECT_NE(run.output.find(c.fragment), std::string::npos) << run.output;
    }
}

// One typo in a clip under a controller, a prefab and a scene: check and run both give the clip's own
// problem first, then one short line for each file that fails because of it, and nothing about the
// calls that name the walkers the prefab would have made.
TEST(BrokenContent, ATypoDeepDownIsGivenFirstAndEachDependentOnce) {
    // Read in place rather than copied, since the typo is part of the fixture.
    const std::string levels = std::string(SINKHOLE_TEST_FIXTURES) + "/root_cause";
    const std::string chain =
        "anim/walk.clip.json:tracks[0].position.curve: expected \"linear\" or \"smooth\"; did you mean "
        "'smooth'?\n"
        "anim/walker.controller.json:states[0](Walk).clip: does not load because anim/walk.clip.json failed\n"
        "prefabs/walker.json:root(Walker).components.Animator.controller: does not load because "
        "anim/walker.controller.json failed\n"
        "scenes/street.json:objects[0](Crowd).children[0].prefab: does not load because prefabs/walker.json "
        "failed\n";
    const RunResult check = RunSinkhole({"check", "--levels", levels});
    EXPECT_EQ(check.exitCode, 1);
    // Compared whole, not searched: an extra line, a repeated one or another order would all fail.
    // `check` adds its count after the four lines of the chain.
    EXPECT_EQ(check.output, chain + "4 problems\n");
    TempFolder data;
    const RunResult run = RunSinkhole(
        {"run", "--levels", levels, "--data-dir", data.path().string(), "--scene", "0", "--seconds", "1"});
    EXPECT_EQ(run.exitCode, 2);
    // The program's name stands once, before the first line only, and `run` gives no count at the
    // end.
    EXPECT_EQ(run.output, "sinkhole: " + chain);
}

// Notices of the set-up reach standard error and the --log file, once each.
TEST(BrokenDataFolder, EveryNoticeOfTheSetUpIsSaidOnceAndTheGamePlays) {
    struct Case {
        const char* what;
        const char* file;
        std::string text;
        const char* fragment;
    };
    const Case cases[] = {
        {"a settings number too large", "settings.json", "{\"sound\": 1e999}",
         "a number too large for a double"},
        {"settings nested 20,000 deep", "settings.json", std::string(20000, '[') + std::string(20000, ']'),
         "nested deeper than 64"},
        {"settings values of the wrong type", "settings.json", "{\"sound\": \"loud\"}",
         "sound: expected true or false"},
        {"an unreadable store", "store.db", "not a database at all, not even close to one", "kept it as"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder tmp;
        // The folder has to exist before the bad file can be put in it, so the program starts on a
        // data folder that is already there.
        fs::create_directories(tmp / "data");
        WriteText(tmp / "data" / c.file, c.text);
        const RunResult r = RunSinkhole({"run", "--data-dir", (tmp / "data").string(), "--seconds", "1",
                                         "--log", (tmp / "log.txt").string()});
        EXPECT_EQ(r.exitCode, 0) << r.output;
        // Exactly one, so a notice that is missing fails just as one said twice does. The log file
        // is counted separately below.
        EXPECT_EQ(Count(r.output, c.fragment), 1u) << r.output;
        EXPECT_EQ(Count(ReadText(tmp / "log.txt"), c.fragment), 1u);
    }
}

// No store file can be had (a folder in its place, a data folder that cannot be made, as a full or
// read-only disk would refuse them): the game plays to the end in memory and says once that progress
// cannot be saved.
TEST(BrokenDataFolder, AStoreThatCannotBeOpenedLeavesTheGamePlayingWithoutSaving) {
    struct Case {
        const char* what;
        const char* blocker; // made as a folder where a file would be, or as a file where a folder would be
        bool folder;
        const char* dataDir;
    } const cases[] = {
        {"a folder where the store should be", "data/store.db", true, "data"},
        {"a file where the data folder should be", "data", false, "data/game"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder tmp;
        // The first row makes "data" as a folder too, with a folder at the store's own path. The
        // second makes "data" a plain file, so "data/game" can never be created under it.
        if (c.folder) {
            fs::create_directories(tmp / c.blocker);
        } else {
            WriteText(tmp / c.blocker, "x");
        }
        const RunResult r =
            RunSinkhole({"run", "--data-dir", (tmp / c.dataDir).string(), "--scene", "1", "--autopilot",
                         "--until", "scene=2", "--report", (tmp / "report.json").string()});
        EXPECT_EQ(r.exitCode, 0) << r.output;
        EXPECT_EQ(Count(r.output, "progress cannot be saved"), 1u) << r.output;
        // The run starts in scene 1 and stops on reaching scene 2, so a reported level of 2 shows
        // the progress was held without a store.
        EXPECT_EQ(ReadJson(tmp / "report.json")["level"], 2)
            << "the session's progress is kept while it plays";
        EXPECT_EQ(fs::is_directory(tmp / c.blocker), c.folder) << "left as it was";
    }
}

TEST(BadOptions, EachExitsTwoWithOneClearLine) {
    TempFolder tmp;
    const std::string data = (tmp / "data").string();
    struct Case {
        // Needs at least two entries, because the failure message below prints args[1].
        std::vector<std::string> args;
        const char* fragment;
    };
    // Some rows turn on the kind of value: 1e400 is beyond the largest double (about 1.8e308), and
    // /dev/zero never ends, so reading it to the end before refusing it would hang.
    const Case cases[] = {
        {{"run", "--seconds", "inf"}, "--seconds"},
        {{"run", "--seconds", "1e400"}, "--seconds"},
        {{"run", "--scene", "-1"}, "--scene"},
        {{"run", "--input", tmp.path().string()}, "--input"},
        {{"run", "--input", "/dev/null"}, "--input"},
        {{"run", "--replay", "/dev/zero"}, "--replay: '/dev/zero' is not a file"},
        {{"run", "--report", (tmp / "no/such/folder/r.json").string()}, "--report"},
        {{"run", "--seed", "-1"}, "--seed"},
        {{"run", "--autopilot="}, "--autopilot"},
        {{"run", "--autopilot=careless"}, "expected collect, avoid or rough"},
        {{"bench", "--seconds", "-1"}, "--seconds"},
        {{"bench", "--rounds", "0"}, "--rounds: expected a whole number of at least 1, got '0' (see"},
        {{"bench", "--levels-table", "--rough-seeds", "-1"},
         "expected a whole number of at least 0, got '-1'"},
        {{"settle", "--seconds", "0"}, "--seconds: expected a finite positive number of seconds, got '0'"},
        {{"run", "--data-dir", data, "--until", "scene=999"}, "scene=999"},
        {{"shot", "--out", (tmp / "big.png").string(), "--size", "16384x16384"}, "at most 8192x8192"},
    };
    for (const Case& c : cases) {
        const RunResult r = RunSinkhole(c.args);
        EXPECT_EQ(r.exitCode, 2) << c.args[1] << "\n" << r.output;
        EXPECT_NE(r.output.find(c.fragment), std::string::npos) << r.output;
        // One newline means the whole answer is one line, so usage text printed after the error
        // would fail here.
        EXPECT_EQ(Count(r.output, "\n"), 1u) << r.output;
    }
    // The refused `shot` must not leave an image behind, not even an empty one.
    EXPECT_FALSE(fs::exists(tmp / "big.png"));
}

// Control characters in content and replay files reach the terminal escaped, and a problem stays one
// line: an escape sequence in a file cannot set the terminal's title or forge a line of output.
TEST(TerminalControls, FromContentAndReplaysAreShownEscapedOnOneLine) {
    const auto noControls = [](const std::string& output) {
        // The cast matters where char is signed: bytes from 0x80 up would be negative there and
        // count as below 0x20. With it they pass, and only the ASCII controls other than newline,
        // and 0x7f, are caught.
        for (const char c : output)
            if ((static_cast<unsigned char>(c) < 0x20 && c != '\n') || c == 0x7f) return false;
        return true;
    };
    TempFolder tmp;
    CopyWith(tmp, "scenes/boot.json", [](std::string t) {
        // The doubled backslashes put JSON escapes in the file, not raw bytes. The control
        // characters come into being only when the JSON is parsed, inside the component's name.
        return Replace(t, "\"GAScript\": {}", "\"GAScript\\u001b]0;owned\\u0007\\n\\tx\": {}");
    });
    // Each control character becomes \x and two hex digits: the newline turns into \x0a and the
    // tab into \x09, which keeps the name on one line.
    const std::string shown = "GAScript\\x1b]0;owned\\x07\\x0a\\x09x";
    const RunResult check = RunSinkhole({"check", "--levels", (tmp / "levels").string()});
    EXPECT_EQ(check.exitCode, 1);
    EXPECT_EQ(Count(check.output, "\n"), 2u) << check.output; // the problem, then "1 problem"
    const RunResult run = RunSinkhole({"run", "--levels", (tmp / "levels").string(), "--data-dir",
                                       (tmp / "data").string(), "--seconds", "1"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(Count(run.output, "\n"), 1u) << run.output;

    // Here the control bytes themselves are in the file. A C++ hex escape runs on through every
    // hex digit after it, so a character such as "a" placed right behind \x07 would be taken into
    // the number.
    WriteText(tmp / "s.replay", "sinkhole-replay 1\nseed 1\nscene 0\nsize 540 960\ncontent 0123456789abcdef\n"
                                "begin\nframe 1 0.1\njump\x1b]0;owned\x07\xc2\x9b\xff\n");
    const RunResult replay = RunSinkhole({"run", "--replay", (tmp / "s.replay").string()});
    EXPECT_EQ(replay.exitCode, 2);
    // The bytes from 0x80 up are checked by this exact text, since noControls lets them through.
    EXPECT_NE(replay.output.find("unknown line 'jump\\x1b]0;owned\\x07\\xc2\\x9b\\xff'"), std::string::npos)
        << replay.output;
    // The replay is left out because its message quotes another text, matched above.
    for (const RunResult* r : {&check, &run})
        EXPECT_NE(r->output.find(shown), std::string::npos) << r->output;
    for (const RunResult* r : {&check, &run, &replay})
        EXPECT_TRUE(noControls(r->output)) << r->output;
}

TEST(PlayOption, HelpSaysAWindowPlaysUntilItIsClosed) {
    const RunResult r = RunSinkhole({"play", "--help"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.output.find("until the window is closed"), std::string::npos) << r.output;
}

// The files the command line writes for its user: a write that fails (a full disk, a folder in the
// way) is one line naming the file and the reason and a non-zero exit, never a half-written file under
// the asked name; and no output option ever replaces the data folder's store, settings or service logs.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <map>
#include <set>

#include "run_game.h"
#include "source_paths.h"

using namespace sinkhole::e2e;
namespace fs = std::filesystem;

namespace {

const fs::path kShipped = fs::path(SINKHOLE_TEST_FIXTURES) / "../../levels";

std::string Expanded(std::string text, const std::map<std::string, std::string>& places) {
    for (const auto& [name, path] : places)
        for (size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + path.size()))
            text.replace(at, name.size(), path);
    return text;
}

std::set<std::string> NamesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const fs::directory_entry& e : fs::directory_iterator(folder))
        names.insert(e.path().filename().string());
    return names;
}

// Every file of the folder, by name, byte for byte.
std::map<std::string, std::string> Contents(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const fs::directory_entry& e : fs::directory_iterator(folder))
        if (e.is_regular_file()) files[e.path().filename().string()] = ReadText(e.path());
    return files;
}

std::vector<std::string> With(std::vector<std::string> head, std::initializer_list<std::string> tail) {
    head.insert(head.end(), tail);
    return head;
}

// The program under test sees the output folder as a disk with `room` bytes free. `gl`: it draws with
// OpenGL, whose drivers keep allocations to the end and unload before the leak check can name them.
std::vector<std::string> FullFolder(const fs::path& folder, int room, bool gl) {
    const char* asan = std::getenv("ASAN_OPTIONS");
    // The preloaded library comes before the sanitizer's runtime, which it does not need.
    std::string asanOptions = std::string("ASAN_OPTIONS=") + (asan ? asan : "") + ":verify_asan_link_order=0";
    if (gl) asanOptions += ":detect_leaks=0";
    return {"LD_PRELOAD=" SINKHOLE_FULL_FOLDER_LIBRARY, "SINKHOLE_FULL_FOLDER=" + folder.string(),
            "SINKHOLE_FULL_FOLDER_ROOM=" + std::to_string(room), asanOptions};
}

struct OutputCase {
    const char* what;
    std::vector<std::string> args; ///< {out}: the output folder, {data}: the data folder, ...
    int room;                      ///< bytes the output folder takes before it is full; -1: not full
    const char* old; ///< a file of the output folder holding "old" before the run, kept on failure
    int exit;
    const char* line;           ///< in what the program says
    std::set<std::string> left; ///< the output folder's names afterwards ("old" kept in `old`)
    bool noDisplay = false;     ///< `play` runs headless
};

class OutputFiles : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(tmp / "out");
        // A player's progress, level 5 and 700 coins, beside the settings and service logs of a run.
        ASSERT_EQ(RunSinkhole({"run", "--data-dir", data(), "--seconds", "1"}).exitCode, 0);
        ASSERT_EQ(RunSinkhole({"store", "set", "Level", "int", "5", "--data-dir", data()}).exitCode, 0);
        ASSERT_EQ(RunSinkhole({"store", "set", "Coins", "float", "700", "--data-dir", data()}).exitCode, 0);
        // A data folder whose settings do not read, so that every run writes a line to its log.
        tmp.Write("noisy/settings.json", "{");
        fs::copy(kShipped, tmp / "broken", fs::copy_options::recursive);
        WriteText(tmp / "broken" / "scenes" / "level01.json", "{\"objects\": [");
    }
    std::string data() const { return (tmp / "data").string(); }

    void Check(const OutputCase& c) {
        SCOPED_TRACE(c.what);
        const fs::path out = tmp / "out";
        fs::remove_all(out);
        fs::create_directories(out);
        if (c.old) WriteText(out / c.old, "old");
        const std::map<std::string, std::string> places = {{"{out}", out.string()},
                                                           {"{data}", data()},
                                                           {"{noisy}", (tmp / "noisy").string()},
                                                           {"{broken}", (tmp / "broken").string()},
                                                           {"{shipped}", kShipped.string()}};
        std::vector<std::string> args;
        for (const std::string& a : c.args)
            args.push_back(Expanded(a, places));
        std::vector<std::string> environment =
            c.room >= 0 ? FullFolder(out, c.room, c.args[0] == "shot") : std::vector<std::string>{};
        if (c.noDisplay)
            for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"})
                environment.insert(environment.begin(), {"-u", name});
        const std::map<std::string, std::string> progress = Contents(tmp / "data");

        const RunResult r = RunSinkhole(args, environment);
        EXPECT_EQ(r.exitCode, c.exit) << r.output;
        EXPECT_NE(r.output.find(Expanded(c.line, places)), std::string::npos) << r.output;
        EXPECT_EQ(NamesIn(out), c.left) << "no half-written file, and no temporary, is left";
        if (c.exit != 0 && c.old && c.left.contains(c.old)) {
            EXPECT_EQ(ReadText(out / c.old), "old");
        }
        if (c.exit == 2) {
            EXPECT_EQ(Contents(tmp / "data"), progress) << "refused before anything was opened";
        }
    }

    TempFolder tmp{"output-files"};
};

TEST_F(OutputFiles, AWriteThatFailsSaysWhichFileAndWhyExitsNonZeroAndLeavesNoPartOfIt) {
    const std::vector<std::string> run = {"run", "--data-dir", "{data}", "--seconds", "2"};
    const OutputCase cases[] = {
        {"--report names a folder",
         With(run, {"--report", "{out}"}),
         -1,
         nullptr,
         2,
         "sinkhole: --report: '{out}' is a folder; expected a file",
         {}},
        {"--events names a folder",
         With(run, {"--events", "{out}"}),
         -1,
         nullptr,
         2,
         "sinkhole: --events: '{out}' is a folder; expected a file",
         {}},
        {"--report onto a full disk keeps the old report",
         With(run, {"--report", "{out}/r.json"}),
         0,
         "r.json",
         1,
         "sinkhole: --report: {out}/r.json: No space left on device",
         {"r.json"}},
        {"--events filling the disk midway",
         With(run, {"--events", "{out}/e.jsonl"}),
         100,
         "e.jsonl",
         1,
         "sinkhole: --events: {out}/e.jsonl: No space left on device",
         {}},
        {"--log onto a full disk",
         {"run", "--data-dir", "{noisy}", "--seconds", "1", "--log", "{out}/l.log"},
         0,
         nullptr,
         1,
         "sinkhole: --log: {out}/l.log: No space left on device",
         {}},
        {"the report is written when the events are not",
         With(run, {"--events", "{out}/e.jsonl", "--report", "{data}/report.json"}),
         0,
         nullptr,
         1,
         "sinkhole: --events: {out}/e.jsonl: No space left on device",
         {}},
        {"play --record onto a full disk",
         {"play", "--data-dir", "{data}", "--seconds", "1", "--record", "{out}/s.replay"},
         100,
         nullptr,
         1,
         "sinkhole: --record: {out}/s.replay: No space left on device",
         {},
         true},
        {"shot --out onto a full disk keeps the old picture",
         {"shot", "--data-dir", "{data}", "--seconds", "0.2", "--size", "54x96", "--out", "{out}/s.png"},
         1000,
         "s.png",
         1,
         "sinkhole shot: --out: {out}/s.png: No space left on device",
         {"s.png"}},
        {"map --out onto a full disk",
         {"map", "--levels", "{shipped}", "--scene", "1", "--size", "60x100", "--out", "{out}/m.png"},
         100,
         nullptr,
         1,
         "sinkhole map: --out: {out}/m.png: No space left on device",
         {}},
        {"map --out names a folder",
         {"map", "--levels", "{shipped}", "--out", "{out}"},
         -1,
         nullptr,
         2,
         "sinkhole map: --out: '{out}' is a folder; expected a file",
         {}},
        {"bench on a level that does not load",
         {"bench", "--levels", "{broken}", "--rounds", "1"},
         -1,
         nullptr,
         2,
         "sinkhole bench: scenes/level01.json:line 1",
         {}},
        {"with room enough every output is whole",
         With(run, {"--report", "{out}/r.json", "--events", "{out}/e.jsonl", "--log", "{out}/l.log"}),
         1 << 20,
         "r.json",
         0,
         "",
         {"e.jsonl", "l.log", "r.json"}},
    };
    for (const OutputCase& c : cases)
        Check(c);
    EXPECT_GT(ReadJson(tmp / "data" / "report.json")["frames"], 0) << "the report beside the failed events";
}

TEST_F(OutputFiles, AnOutputNamingTheDataFoldersOwnFileIsRefusedBeforeAnythingIsWritten) {
    fs::create_symlink(tmp / "data" / "store.db", tmp / "link-to-store");
    fs::create_hard_link(tmp / "data" / "store.db", tmp / "hard-link-to-store");
    const std::vector<std::string> run = {"run", "--data-dir", "{data}", "--seconds", "1"};
    const std::string link = (tmp / "link-to-store").string(), hard = (tmp / "hard-link-to-store").string();
    const OutputCase cases[] = {
        {"--report over the store",
         With(run, {"--report", "{data}/store.db"}),
         -1,
         nullptr,
         2,
         "sinkhole: --report: '{data}/store.db' is the data folder's store.db",
         {}},
        {"--events over the settings",
         With(run, {"--events", "{data}/settings.json"}),
         -1,
         nullptr,
         2,
         "is the data folder's settings.json",
         {}},
        {"--log over a service log",
         With(run, {"--log", "{data}/analytics.jsonl"}),
         -1,
         nullptr,
         2,
         "is the data folder's analytics.jsonl",
         {}},
        {"--report over the store's log",
         With(run, {"--report", "{data}/store.db-wal"}),
         -1,
         nullptr,
         2,
         "is the data folder's store.db-wal",
         {}},
        {"--record over the store",
         {"play", "--data-dir", "{data}", "--record", "{data}/store.db"},
         -1,
         nullptr,
         2,
         "sinkhole: --record: '{data}/store.db' is the data folder's store.db",
         {}},
        {"shot --out over the social log",
         {"shot", "--data-dir", "{data}", "--out", "{data}/social.jsonl"},
         -1,
         nullptr,
         2,
         "sinkhole shot: --out: '{data}/social.jsonl' is the data folder's social.jsonl",
         {}},
        {"the data folder spelt another way",
         With(run, {"--report", "{data}/../data/./store.db"}),
         -1,
         nullptr,
         2,
         "is the data folder's store.db",
         {}},
        {"a symbolic link to the store",
         With(run, {"--report", link}),
         -1,
         nullptr,
         2,
         "is the data folder's store.db",
         {}},
        {"a hard link to the store",
         With(run, {"--events", hard}),
         -1,
         nullptr,
         2,
         "is the data folder's store.db",
         {}},
    };
    for (const OutputCase& c : cases)
        Check(c);

    const RunResult level = RunSinkhole({"store", "get", "Level", "--data-dir", data()});
    EXPECT_EQ(level.output, "5\n");
    const RunResult coins = RunSinkhole({"store", "get", "Coins", "--data-dir", data()});
    EXPECT_EQ(coins.output, "700\n");
    // A file of one's own in the data folder is no file of the data folder's.
    const RunResult beside = RunSinkhole(With(run, {"--report", data() + "/report.json"}));
    EXPECT_EQ(beside.exitCode, 0) << beside.output;
}

// A table redirected to a file is output as much as a report is.
TEST(StandardOutput, AWriteThatFailsIsAnErrorToo) {
    TempFolder tmp("standard-output");
    const std::string command = "'" SINKHOLE_BINARY "' check --levels '" + kShipped.string() +
                                "' >/dev/full 2>'" + (tmp / "err").string() + "'";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(ReadText(tmp / "err"), "sinkhole: standard output: No space left on device\n");
}

} // namespace

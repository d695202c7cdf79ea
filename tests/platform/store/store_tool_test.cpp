// `sinkhole store`: outputs and exit codes, as a script using it sees them.
#include <gtest/gtest.h>

#include "platform/store/store.h"
#include "platform/store/store_tool.h"
#include "temp_folder.h"

#include <sstream>

using namespace sinkhole;

namespace {

// What a script would see of one command: the exit code and the two output streams.
struct ToolRun {
    int code;
    std::string out, err;
};

// Runs the tool inside the test process with string streams in place of the console. Only the data
// folder carries anything from one call to the next.
ToolRun Tool(const std::filesystem::path& dataDir, const std::vector<std::string>& args) {
    std::ostringstream out, err;
    int code = RunStoreTool(args, dataDir, out, err);
    return {code, out.str(), err.str()};
}

// Counts line ends, so a message without a final newline counts as no line.
size_t Lines(const std::string& s) {
    return static_cast<size_t>(std::count(s.begin(), s.end(), '\n'));
}

} // namespace

TEST(StoreTool, CommandsGiveTheirOutputsAndExitCodes) {
    test::TempFolder tmp;
    // The steps share one folder and build on each other, so their order matters. The list is
    // expected in key order, not in the order of setting: Coins comes first although Level and Min
    // were set before it. An empty string leaves nothing after the last tab.
    struct Step {
        std::vector<std::string> args;
        int code;
        const char* out; // nullptr: not checked
    } const steps[] = {
        {{"get", "Level"}, 1, ""}, // absent: nothing printed, said on standard error
        {{"list"}, 0, ""},
        {{"set", "Level", "int", "3"}, 0, ""},
        {{"get", "Level"}, 0, "3\n"},
        {{"set", "Min", "int", "-2147483648"}, 0, ""},
        {{"get", "Min"}, 0, "-2147483648\n"},
        {{"set", "Coins", "float", "12.5"}, 0, ""},
        {{"get", "Coins"}, 0, "12.5\n"},
        {{"set", "Tiny", "float", "0.00001"}, 0, ""},
        {{"get", "Tiny"}, 0, "1E-05\n"},
        {{"set", "Name", "string", "it's a \"hole\""}, 0, ""},
        {{"get", "Name"}, 0, "it's a \"hole\"\n"},
        {{"set", "Empty", "string", ""}, 0, ""},
        {{"get", "Empty"}, 0, "\n"},
        {{"list"},
         0,
         "Coins\tfloat\t12.5\nEmpty\tstring\t\nLevel\tint\t3\nMin\tint\t-2147483648\nName\tstring\tit's a "
         "\"hole\"\nTiny\tfloat\t1E-05\n"},
        {{"set", "Level", "string", "three"}, 0, ""}, // a set may change the type
        {{"get", "Level"}, 0, "three\n"},
        {{"delete", "Level"}, 0, ""},
        {{"get", "Level"}, 1, ""},
        {{"delete", "Level"}, 0, ""}, // deleting an absent key is no error
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(testing::PrintToString(s.args));
        ToolRun r = Tool(tmp.path(), s.args);
        EXPECT_EQ(r.code, s.code);
        EXPECT_EQ(r.out, s.out);
        // Only a get can exit with 1 here. Deleting an absent key is silent, so every other step
        // must leave standard error empty.
        const bool absent = s.args[0] == "get" && s.code == 1;
        EXPECT_EQ(r.err, absent ? "store: no key '" + s.args[1] + "'\n" : "");
    }
}

TEST(StoreTool, BadArgumentsExitTwoWithOneLineAndChangeNothing) {
    test::TempFolder tmp;
    // The value each bad command below has to leave alone.
    ASSERT_EQ(Tool(tmp.path(), {"set", "Level", "int", "3"}).code, 0);
    // Numbers must fill the whole argument and fit their type: " 7" and "1.5x" are refused rather
    // than trimmed. 2147483648 is one above the largest 32-bit int, and 1e39 is beyond the largest
    // float, about 3.4e38.
    const std::vector<std::string> cases[] = {
        {},
        {"frobnicate"},
        {"get"},
        {"get", "Level", "extra"},
        {"list", "extra"},
        {"delete"},
        {"set", "Level", "int"},
        {"set", "Level", "int", "3", "4"},
        {"set", "Level", "bool", "1"},
        {"set", "Level", "int", "abc"},
        {"set", "Level", "int", "1.5"},
        {"set", "Level", "int", "2147483648"}, // beyond 32 bits
        {"set", "Level", "int", " 7"},
        {"set", "Level", "int", ""},
        {"set", "Level", "float", "x"},
        {"set", "Level", "float", "1.5x"},
        {"set", "Level", "float", "nan"},
        {"set", "Level", "float", "inf"},
        {"set", "Level", "float", "1e39"}, // beyond a float
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(testing::PrintToString(args));
        ToolRun r = Tool(tmp.path(), args);
        EXPECT_EQ(r.code, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(Lines(r.err), 1u) << r.err;
    }
    // The full listing shows that no value changed and no key was added.
    EXPECT_EQ(Tool(tmp.path(), {"list"}).out, "Level\tint\t3\n");
}

TEST(StoreTool, ReadsWhatTheGameWroteAndWritesWhatItReads) {
    test::TempFolder tmp;
    // The temporary store is destroyed at the end of the statement, so the file is closed before
    // the tool opens it.
    Store::Open(DefaultStoreFile(tmp.path()))->store->SetFloat("Coins", 0.1f);
    // Printed as the shortest text that gives the same float, not as 0.100000001.
    EXPECT_EQ(Tool(tmp.path(), {"get", "Coins"}).out, "0.1\n");
    ASSERT_EQ(Tool(tmp.path(), {"set", "Coins", "float", "0.1"}).code, 0);
    // Exact equality is meant: the printed text, set again, has to give the very same float.
    EXPECT_EQ(Store::Open(DefaultStoreFile(tmp.path()))->store->GetFloat("Coins"), 0.1f);
}

TEST(StoreTool, UnreadableOrUnopenableStoreIsReportedOnErr) {
    test::TempFolder tmp;
    test::WriteBytes(DefaultStoreFile(tmp.path()), std::string(1000, '?'));
    ToolRun kept = Tool(tmp.path(), {"get", "Level"});
    // The unreadable file alone does not fail the command; the code 1 comes from the missing key.
    EXPECT_EQ(kept.code, 1) << "a fresh store has no Level";
    EXPECT_EQ(Lines(kept.err), 2u) << "the store kept aside, then the absent key";
    EXPECT_NE(kept.err.find("store.unreadable-1.db"), std::string::npos) << kept.err;

    // A regular file used as the data folder, so no store can be opened under it.
    test::WriteBytes(tmp.path() / "file", "x");
    ToolRun none = Tool(tmp.path() / "file", {"get", "Level"});
    // Differs from the 1 for an absent key, so a script can tell "no such key" from "no store".
    EXPECT_EQ(none.code, 2);
    EXPECT_EQ(Lines(none.err), 1u) << none.err;
}

// Output files: whole or not at all under their name, written through a symbolic link, and written in
// place when the name is a device such as /dev/null.
#include <gtest/gtest.h>

#include "platform/core/output_file.h"
#include "support/temp_folder.h"

namespace sinkhole {
namespace {

namespace fs = std::filesystem;

// Counts the entries of the folder; a default-constructed iterator marks the end. A temporary left
// beside the target would raise the count to 2.
size_t FilesIn(const fs::path& folder) {
    return static_cast<size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

TEST(OutputFile, AWholeFileTakesItsNameOnlyOnceClosed) {
    test::TempFolder tmp("output-file");
    tmp.Write("r.json", "old");
    {
        // The inner block ends without a Close, so the destructor has to discard the unfinished
        // content and leave the old file under its name.
        Result<OutputFile> file = OutputFile::Open(tmp / "r.json", OutputFile::Mode::Whole);
        ASSERT_TRUE(file) << file.error();
        file->Write("half");
        EXPECT_EQ(tmp.Read("r.json"), "old") << "a reader sees the old file while the new one is written";
    } // abandoned
    EXPECT_EQ(tmp.Read("r.json"), "old");
    EXPECT_EQ(FilesIn(tmp.path()), 1u) << "no temporary is left";

    // A replacement is a new file with permissions of its own, so the old ones have to be carried
    // over.
    fs::permissions(tmp / "r.json", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_TRUE(WriteWholeFile(tmp / "r.json", std::string(200000, 'x')));
    EXPECT_EQ(tmp.Read("r.json"), std::string(200000, 'x'));
    EXPECT_EQ(FilesIn(tmp.path()), 1u);
    EXPECT_EQ(fs::status(tmp / "r.json").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read)
        << "the replaced file keeps its permissions";
}

TEST(OutputFile, ALinkIsWrittenThroughAndADeviceInPlace) {
    test::TempFolder tmp("output-file");
    tmp.Write("real.json", "old");
    fs::create_symlink(tmp / "real.json", tmp / "link.json");
    // Renaming a temporary onto the link's name would replace the link itself and leave real.json
    // old. Both checks are needed to rule that out.
    ASSERT_TRUE(WriteWholeFile(tmp / "link.json", "new"));
    EXPECT_TRUE(fs::is_symlink(tmp / "link.json"));
    EXPECT_EQ(tmp.Read("real.json"), "new");

    EXPECT_TRUE(WriteWholeFile("/dev/null", "nothing"));
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    // This Linux device opens normally but fails each write for lack of space, so the error arises
    // after opening and must still reach the result.
    const Result<Done> full = WriteWholeFile("/dev/full", "x");
    ASSERT_FALSE(full);
    EXPECT_EQ(full.error(), "/dev/full: No space left on device");
}

TEST(OutputFile, AStreamedFileIsSeenAsItGrowsAndAFolderIsNoFile) {
    test::TempFolder tmp("output-file");
    Result<OutputFile> file = OutputFile::Open(tmp / "e.jsonl", OutputFile::Mode::Streamed);
    ASSERT_TRUE(file) << file.error();
    file->Write("line\n");
    // Without the flush the line could still sit in a buffer, out of a reader's sight.
    file->Flush();
    EXPECT_EQ(tmp.Read("e.jsonl"), "line\n") << "a tool follows it as it grows";
    ASSERT_TRUE(file->Close());

    const Result<OutputFile> folder = OutputFile::Open(tmp.path(), OutputFile::Mode::Streamed);
    ASSERT_FALSE(folder);
    EXPECT_EQ(folder.error(), tmp.path().string() + ": Is a directory");
}

} // namespace
} // namespace sinkhole

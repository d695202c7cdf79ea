// The store file: durability, keeping unreadable files aside, waiting for a busy file, write failures.
#include <gtest/gtest.h>

#include "platform/store/store.h"
#include "support/full_disk.h"
#include "temp_folder.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <functional>
#include <optional>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace sinkhole;
namespace fs = std::filesystem;

namespace {

// Opens a store that is expected to be healthy: an error or a notice fails the test. It returns
// null on error rather than using ASSERT, which works only in functions returning void, so callers
// that go on using the store assert on the pointer first.
std::unique_ptr<Store> OpenOrFail(const fs::path& file) {
    auto opened = Store::Open(file);
    if (!opened) {
        ADD_FAILURE() << opened.error();
        return nullptr;
    }
    EXPECT_FALSE(opened->notice) << *opened->notice;
    return std::move(opened->store);
}

// Runs SQL on the file through a connection of its own, as another process would.
void RunSql(const fs::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    // A fatal assertion leaves only this helper, not the test that called it.
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* msg = nullptr;
    // SQLite allocates the message on failure and leaves it null otherwise; sqlite3_free accepts
    // both.
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &msg), SQLITE_OK) << (msg ? msg : "");
    sqlite3_free(msg);
    // Closed before returning, so the connection holds no lock when the test next uses the file.
    sqlite3_close(db);
}

} // namespace

TEST(Store, ValuesSurviveCloseAndReopenInNewFolders) {
    test::TempFolder tmp;
    // Neither a nor b exists yet; opening has to create the whole chain.
    const fs::path file = tmp.path() / "a" / "b" / "store.db";
    {
        // The block ends the first store's life, so the file is closed before it is opened again.
        auto store = OpenOrFail(file);
        ASSERT_TRUE(store);
        store->SetInt("Level", 6);
        // 12.25 is exact in binary, so plain equality is right after the round trip.
        store->SetFloat("Coins", 12.25f);
        store->SetString("Name", "hole");
        store->SetInt("Gone", 1);
        store->DeleteKey("Gone");
    }
    auto store = OpenOrFail(file);
    ASSERT_TRUE(store);
    EXPECT_EQ(store->GetInt("Level"), 6);
    EXPECT_EQ(store->GetFloat("Coins"), 12.25f);
    EXPECT_EQ(store->GetString("Name"), "hole");
    EXPECT_FALSE(store->HasKey("Gone"));
}

TEST(Store, WritesSurviveTheProcessBeingKilledRightAfter) {
    test::TempFolder tmp;
    const fs::path file = tmp.path() / "store.db";
    // The store is opened only in the child. SQLite connections must not be carried across a fork,
    // so the parent opens its own after the child is gone.
    pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        auto opened = Store::Open(file);
        // _exit skips the exit handlers and buffered output inherited from the parent, and keeps
        // the child from running on into the other tests.
        if (!opened) _exit(3);
        opened->store->SetInt("Level", 5);
        opened->store->SetFloat("Coins", 0.5f);
        raise(SIGKILL); // no destructor, no close: only what each write made durable remains
        // Reached only if the signal did not end the process.
        _exit(4);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // On failure the exit code tells the cause: 3 means the store did not open, 4 that the kill
    // had no effect.
    ASSERT_TRUE(WIFSIGNALED(status)) << "child exit " << WEXITSTATUS(status);
    auto store = OpenOrFail(file);
    ASSERT_TRUE(store);
    EXPECT_EQ(store->GetInt("Level"), 5);
    EXPECT_EQ(store->GetFloat("Coins"), 0.5f);
}

TEST(Store, UnreadableFileIsKeptAsideUnchangedAndAFreshStoreUsed) {
    // Each case builds a file that fails at a different depth: not SQLite at all, the wrong
    // tables, the wrong version, or damaged content behind a good header.
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
    } const cases[] = {
        {"garbage bytes",
         [](const fs::path& f) { test::WriteBytes(f, std::string(3000, '\x5a') + "not a db"); }},
        {"a database of another layout",
         [](const fs::path& f) {
             // A perfectly valid database, so only a look at its tables can tell that it is not a
             // store.
             RunSql(f, "CREATE TABLE prefs (name TEXT, val BLOB); INSERT INTO prefs VALUES ('Level', 3);");
         }},
        {"our file from an unknown schema version",
         [](const fs::path& f) {
             // The temporary store closes at the end of this statement, before the next line opens
             // a second connection.
             OpenOrFail(f)->SetInt("Level", 3);
             // SQLite leaves user_version to the application. The data is intact, yet a version
             // the program does not know must not be read as if it were its own.
             RunSql(f, "PRAGMA user_version = 99;");
         }},
        {"our file with its table damaged",
         [](const fs::path& f) {
             {
                 auto store = OpenOrFail(f);
                 // 200 values of 40 characters are 8000 bytes before keys and overhead, enough to
                 // push the file past the two pages the next step needs.
                 for (int i = 0; i < 200; ++i)
                     store->SetString("key" + std::to_string(i), std::string(40, 'v'));
             }
             // Read after the inner block, when the store is closed and its pages are in the file.
             std::string bytes = test::ReadBytes(f);
             ASSERT_GT(bytes.size(), 8192u);
             // Overwrites bytes 4096 to 8191 and leaves the first page, with SQLite's header and
             // schema, as it was. The file still looks like a store until its rows are read.
             bytes.replace(4096, 4096, std::string(4096, '\xff')); // the table's first page
             test::WriteBytes(f, bytes);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempFolder tmp;
        const fs::path file = tmp.path() / "store.db";
        c.make(file);
        // Taken before opening, as the reference for the copy kept aside.
        const std::string before = test::ReadBytes(file);
        const fs::path kept = tmp.path() / "store.unreadable-1.db";

        auto opened = Store::Open(file);
        // The error is evaluated only when the assertion fails, which is when there is one.
        ASSERT_TRUE(opened) << opened.error();
        ASSERT_TRUE(opened->notice);
        EXPECT_NE(opened->notice->find(file.string()), std::string::npos) << *opened->notice;
        EXPECT_NE(opened->notice->find(kept.string()), std::string::npos) << *opened->notice;
        EXPECT_EQ(opened->notice->find('\n'), std::string::npos) << "one line";
        EXPECT_EQ(test::ReadBytes(kept), before) << "the kept file is the old file, byte for byte";
        EXPECT_TRUE(opened->store->List().empty());
        opened->store->SetInt("Level", 1);
        // Closes the fresh store before the same file is opened again.
        opened->store.reset();
        EXPECT_EQ(OpenOrFail(file)->GetInt("Level"), 1) << "the fresh store is a working file";
    }
}

TEST(Store, KeepingAsideNeverOverwritesAnExistingFile) {
    test::TempFolder tmp;
    const fs::path file = tmp.path() / "store.db";
    // Number 1 is taken from the start, so the two unreadable files must move on to 2 and 3. The
    // different fill letters show which file ended up under which name.
    test::WriteBytes(tmp.path() / "store.unreadable-1.db", "someone else's");
    test::WriteBytes(file, std::string(600, 'A'));
    auto first = Store::Open(file);
    ASSERT_TRUE(first);
    // The store has to let go of the file before its bytes are replaced.
    first->store.reset();
    test::WriteBytes(file, std::string(600, 'B'));
    auto second = Store::Open(file);
    ASSERT_TRUE(second);
    ASSERT_TRUE(second->notice);
    EXPECT_NE(second->notice->find("store.unreadable-3.db"), std::string::npos) << *second->notice;
    EXPECT_EQ(test::ReadBytes(tmp.path() / "store.unreadable-1.db"), "someone else's");
    EXPECT_EQ(test::ReadBytes(tmp.path() / "store.unreadable-2.db"), std::string(600, 'A'));
    EXPECT_EQ(test::ReadBytes(tmp.path() / "store.unreadable-3.db"), std::string(600, 'B'));
}

TEST(Store, NoStoreAtAllIsAnErrorAndNothingIsMoved) {
    test::TempFolder tmp;
    test::WriteBytes(tmp.path() / "plainfile", "x");
    // A folder named like the store file: it can be neither opened as a database nor treated as a
    // damaged file and renamed.
    fs::create_directories(tmp.path() / "store.db");
    const fs::path cases[] = {
        tmp.path() / "plainfile" / "store.db", // the folder cannot be created
        tmp.path() / "store.db",               // a folder where the file should be
    };
    for (const auto& file : cases) {
        SCOPED_TRACE(file.string());
        auto opened = Store::Open(file);
        ASSERT_FALSE(opened);
        // The message names the containing folder, which is plainfile in the first case and the
        // temporary folder in the second.
        EXPECT_NE(opened.error().find(file.parent_path().string()), std::string::npos) << opened.error();
    }
    // Failing to open must leave the obstacle where it was, under its own name.
    EXPECT_TRUE(fs::is_directory(tmp.path() / "store.db"));
    EXPECT_FALSE(fs::exists(tmp.path() / "store.unreadable-1.db"));
}

TEST(Store, AFileHeldByAnotherProcessIsWaitedForNotSetAside) {
    test::TempFolder tmp;
    const fs::path file = tmp.path() / "store.db";
    OpenOrFail(file)->SetInt("Level", 2);

    // Another connection holds the write lock for a moment, at open time and again at a write.
    auto holdLock = [&](std::atomic<bool>& locked) {
        // Every lock is taken on a new connection, since SQLite locks belong to connections and
        // the store's own would not block itself.
        sqlite3* db = nullptr;
        sqlite3_open(file.c_str(), &db);
        sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
        // Set only after BEGIN EXCLUSIVE returned. The test spins on this flag, so its open or
        // write starts while the lock is held instead of racing it.
        locked = true;
        // The store must be willing to wait longer than this; giving up earlier would look like an
        // unusable file or a failed write.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    };
    std::atomic<bool> locked = false;
    std::thread holder(holdLock, std::ref(locked));
    while (!locked)
        std::this_thread::yield();
    // OpenOrFail also rejects a notice, so a busy file that was set aside would fail here.
    auto store = OpenOrFail(file);
    holder.join();
    ASSERT_TRUE(store);
    EXPECT_EQ(store->GetInt("Level"), 2);

    // Reset before the second thread starts, or the loop below would pass at once on the old
    // value.
    locked = false;
    std::thread writer(holdLock, std::ref(locked));
    while (!locked)
        std::this_thread::yield();
    testing::internal::CaptureStderr();
    store->SetInt("Level", 3);
    // A failed write prints a line, so silence means that the write waited and went through.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    writer.join();
    EXPECT_EQ(store->GetInt("Level"), 3);
}

TEST(Store, FailingWritesSayOnceThatProgressCannotBeSavedAndKeepTheOldValue) {
    test::TempFolder tmp;
    const fs::path file = tmp.path() / "store.db";
    auto store = OpenOrFail(file);
    ASSERT_TRUE(store);
    // Written while writes still work; this is the value every later failure has to preserve.
    store->SetInt("Level", 4);
    // Another program makes every change fail, as a full disk or a read-only file would.
    RunSql(file,
           "CREATE TRIGGER no_insert BEFORE INSERT ON entries BEGIN SELECT RAISE(ABORT, 'refused'); END;"
           "CREATE TRIGGER no_delete BEFORE DELETE ON entries BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    // One of each kind of change, all on the same key, so replacing, retyping and deleting are all
    // covered.
    const std::function<void()> writes[] = {
        [&] { store->SetInt("Level", 5); },
        [&] { store->SetFloat("Level", 5.5f); },
        [&] { store->SetString("Level", "five"); },
        [&] { store->DeleteKey("Level"); },
    };
    // A read-only store fails every write of the session: one line for the first, quiet after it.
    for (int round = 0; round < 3; ++round)
        for (size_t i = 0; i < std::size(writes); ++i) {
            // Captured per write, so the single line can be pinned to the very first of the 12
            // failures.
            testing::internal::CaptureStderr();
            writes[i]();
            std::string err = testing::internal::GetCapturedStderr();
            const bool first = round == 0 && i == 0;
            EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), first ? 1 : 0) << err;
            if (first) {
                EXPECT_NE(err.find("'Level'"), std::string::npos) << err;
                EXPECT_NE(err.find(file.string()), std::string::npos) << err;
                EXPECT_NE(err.find("progress cannot be saved"), std::string::npos) << err;
            }
            // Reads the stored text, so a change of type would show as well as a change of value.
            EXPECT_EQ(store->GetEntry("Level")->text, "4");
        }
    // Once writing works again, the next failure is said again.
    RunSql(file, "DROP TRIGGER no_insert;");
    // A write that succeeds re-arms the warning. The delete trigger is still in place, but setting
    // a value does not run into it.
    store->SetInt("Level", 6);
    EXPECT_EQ(store->GetInt("Level"), 6);
    RunSql(file,
           "CREATE TRIGGER no_insert BEFORE INSERT ON entries BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    testing::internal::CaptureStderr();
    // Fails anew after a success, so the player is told a second time.
    store->SetInt("Level", 7);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("progress cannot be saved"), std::string::npos);
}

// A disk that is full when the game starts: the game plays on with a store in memory, which starts with
// the file's progress when it can still be read, and the file is left as it was.
TEST(Store, AFullDiskAtStartKeepsTheStoreInMemoryAndSaysOnceThatNothingIsSaved) {
    // The three states the file can be in when the disk is full: absent, readable or unreadable.
    // Each has its own closing words in the notice.
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
        const char* says;             // part of the notice
        std::optional<int> levelRead; // what the store in memory starts with
        const char* kept;             // a file kept aside, if any
    } const cases[] = {
        {"no store yet", [](const fs::path&) {}, "(the game goes on without saving)", std::nullopt, nullptr},
        {"a store with progress", [](const fs::path& f) { OpenOrFail(f)->SetInt("Level", 3); },
         "from the progress the file holds", 3, nullptr},
        {"a file that is not a database",
         [](const fs::path& f) { test::WriteBytes(f, std::string(600, 'A')); }, "kept it as", std::nullopt,
         "store.unreadable-1.db"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempFolder tmp;
        const fs::path file = tmp.path() / "store.db";
        c.make(file);
        // The first case has no file; the check after the block relies on this being empty then.
        const std::string before = test::ReadBytes(file);
        {
            // Lives only in this block, so the checks after it run with a disk that takes writes
            // again.
            test::FullDisk disk;
            disk.FillAfter(0);
            // Returns an opened store directly, not an error to handle, so the game always has
            // something to play with.
            Store::Opened opened = Store::OpenOrKeepInMemory(file);
            ASSERT_TRUE(opened.store);
            ASSERT_TRUE(opened.notice);
            EXPECT_NE(opened.notice->find(file.string()), std::string::npos) << *opened.notice;
            EXPECT_NE(opened.notice->find("progress cannot be saved"), std::string::npos) << *opened.notice;
            EXPECT_NE(opened.notice->find(c.says), std::string::npos) << *opened.notice;
            EXPECT_EQ(opened.notice->find('\n'), std::string::npos) << "one line";
            Store& store = *opened.store;
            // Only the second case starts with a Level: its file could still be read although
            // nothing could be written.
            EXPECT_EQ(store.HasKey("Level"), c.levelRead.has_value());
            if (c.levelRead) {
                EXPECT_EQ(store.GetInt("Level"), *c.levelRead);
            }
            // The session's progress is kept for the session, without a further word.
            testing::internal::CaptureStderr();
            store.SetInt("Level", 9);
            // A grouped write has to work in memory as well, and must not repeat the warning
            // already given at the start.
            store.WriteTogether([&] { store.SetFloat("Coins", 2.5f); });
            EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
            EXPECT_EQ(store.GetInt("Level"), 9);
            EXPECT_EQ(store.GetFloat("Coins"), 2.5f);
        }
        if (c.kept) {
            // Even on a full disk the unreadable file is kept under its new name with every byte.
            EXPECT_EQ(test::ReadBytes(tmp.path() / c.kept), before) << "the kept file is the old file";
        } else if (!before.empty()) {
            auto store = OpenOrFail(file);
            ASSERT_TRUE(store);
            // Reached only by the case with progress: the 9 set during the session stayed in
            // memory, and the file still holds 3.
            EXPECT_EQ(store->GetInt("Level"), *c.levelRead) << "the file holds what it held";
            EXPECT_FALSE(fs::exists(tmp.path() / "store.unreadable-1.db")) << "a full disk is no damage";
        }
    }
}

TEST(Store, OpenForTheGameStillPlaysWhereNoStoreCanBeHadAtAll) {
    test::TempFolder tmp;
    // With a folder in the file's place there is nothing to read and nothing to set aside, so the
    // store starts empty in memory.
    fs::create_directories(tmp.path() / "store.db");
    Store::Opened opened = Store::OpenOrKeepInMemory(tmp.path() / "store.db");
    ASSERT_TRUE(opened.store);
    ASSERT_TRUE(opened.notice);
    EXPECT_NE(opened.notice->find("progress cannot be saved"), std::string::npos) << *opened.notice;
    opened.store->SetInt("Level", 2);
    EXPECT_EQ(opened.store->GetInt("Level"), 2);
    EXPECT_TRUE(fs::is_directory(tmp.path() / "store.db"));
}

// Wherever the disk fills during a group of writes, a later start finds the whole group or none of it,
// and the failure is said once, naming every key of the group.
TEST(Store, AGroupOfWritesLandsWholeOrNotAtAllWhereverTheDiskFills) {
    // Count both outcomes, so the test can tell at the end that it really crossed the border
    // between them.
    int landedWhole = 0, undone = 0;
    // Each round lets the disk fail one write later, moving the failure through the steps of the
    // commit.
    for (int room = 0; room < 12; ++room) {
        SCOPED_TRACE("room for " + std::to_string(room) + " writes");
        test::TempFolder tmp;
        const fs::path file = tmp.path() / "store.db";
        std::string err;
        {
            // Declared before the store, so it is destroyed after it: the store also closes while
            // the disk is still limited.
            test::FullDisk disk;
            auto store = OpenOrFail(file);
            ASSERT_TRUE(store);
            store->SetInt("Level", 5);
            store->SetInt("ThisLevel", 2);
            // The limit starts only now, so the two values above are always on disk as the state
            // to fall back to.
            disk.FillAfter(room);
            testing::internal::CaptureStderr();
            store->WriteTogether([&] {
                // Reads inside the group and writes 5 + 1; the store has to allow reads while a
                // group is open.
                store->SetInt("Level", store->GetInt("Level") + 1);
                store->SetInt("ThisLevel", 4);
            });
            err = testing::internal::GetCapturedStderr();
            const bool both = store->GetInt("Level") == 6 && store->GetInt("ThisLevel") == 4;
            const bool neither = store->GetInt("Level") == 5 && store->GetInt("ThisLevel") == 2;
            EXPECT_TRUE(both || neither) << "the session's own reads see the group whole or not at all";
        }
        // A fresh open after the limit is gone stands for the next start of the game, including
        // any recovery SQLite has to do.
        auto reopened = OpenOrFail(file);
        ASSERT_TRUE(reopened);
        const int level = reopened->GetInt("Level"), thisLevel = reopened->GetInt("ThisLevel");
        if (level == 6 && thisLevel == 4) {
            ++landedWhole;
            // No message may claim a loss when the group did land.
            EXPECT_EQ(err, "");
        } else {
            ++undone;
            EXPECT_EQ(level, 5);
            EXPECT_EQ(thisLevel, 2);
            EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
            // Both keys in one line, in the order they were written, even if the first write
            // itself had succeeded.
            EXPECT_NE(err.find("'Level', 'ThisLevel'"), std::string::npos) << err;
            EXPECT_NE(err.find("progress cannot be saved"), std::string::npos) << err;
        }
    }
    // If either count were zero, the 12 rounds would have missed one side and the checks above
    // would prove little.
    EXPECT_GT(landedWhole, 0);
    EXPECT_GT(undone, 0);
}

TEST(Store, AGroupLeftByAnExceptionIsUndone) {
    test::TempFolder tmp;
    const fs::path file = tmp.path() / "store.db";
    auto store = OpenOrFail(file);
    ASSERT_TRUE(store);
    store->SetInt("Level", 1);
    // The group is undone, and the exception still reaches the caller.
    EXPECT_THROW(store->WriteTogether([&] {
        store->SetInt("Level", 2);
        throw std::runtime_error("stopped halfway");
    }),
                 std::runtime_error);
    EXPECT_EQ(store->GetInt("Level"), 1);
    store->SetInt("Level", 3);
    // Read through a second connection while the first is open. A transaction left open by the
    // exception would hide the 3 from it.
    EXPECT_EQ(OpenOrFail(file)->GetInt("Level"), 3) << "the store writes on after it";
}

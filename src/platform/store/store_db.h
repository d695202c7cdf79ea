#pragma once
// Private to the store: the open SQLite connection and its prepared statements.
#include "platform/store/store.h"

#include <sqlite3.h>

#include <string>

namespace sinkhole {

// Identifies our files among SQLite databases ("SkHo"), kept in the header's application id.
inline constexpr int kStoreApplicationId = 0x536B486F;
// Bumped whenever the table layout changes; a file with any other version is not read.
inline constexpr int kStoreSchemaVersion = 1;
// How long a file held by another process is waited for before giving up.
inline constexpr int kStoreBusyTimeoutMs = 5000;

struct Store::Impl {
    ~Impl();
    sqlite3* db = nullptr;
    std::string label; // the file, for messages
    sqlite3_stmt* select = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* remove = nullptr;
    sqlite3_stmt* list = nullptr;
    bool writesFailing = false; // the last write failed and said so
    bool onDisk = true;         // false for a store in memory, which has no file to carry to lasting storage
    uint64_t writes = 0;        // writes and deletes asked for (Store::writeCount)
    // The open WriteTogether group, if any: why it cannot land (empty while it can) and its keys, for
    // the message that says so.
    struct Group {
        bool open = false;
        std::string why;
        std::string keys;
    } group;
};

// Prepares the statements the store uses; fails with SQLite's reason when the tables are not the ones we
// know.
Result<Done> PrepareStatements(Store::Impl& impl);

} // namespace sinkhole

// Opening a store file: telling our own files from anything else, creating the schema in an empty file, and
// keeping an unreadable file aside instead of overwriting it.
#include "platform/core/file_sync.h"
#include "platform/store/set_aside.h"
#include "platform/store/store_db.h"

#include <cctype>
#include <stdexcept>
#include <string>
#include <system_error>
#include <variant>

namespace sinkhole {
namespace fs = std::filesystem;
namespace {

constexpr const char* kCreateSchema = R"(
CREATE TABLE entries (
    key   TEXT PRIMARY KEY NOT NULL,
    type  TEXT NOT NULL CHECK (type IN ('int', 'float', 'string')),
    value NOT NULL
) WITHOUT ROWID;
)";

#if defined(__EMSCRIPTEN__)
// Emscripten's memory-mapped files are copies, so a write-ahead log's shared index is not shared; and on
// the page the data folder reaches IndexedDB file by file, where a database and its log could arrive from
// different moments and make a store that is neither. With a rollback journal the store is one whole file
// between writes (a write never spans two turns of the page's event loop), whenever the folder is carried.
constexpr const char* kJournal = "PRAGMA journal_mode = DELETE; PRAGMA synchronous = FULL;";
#else
// With a write-ahead log and full sync every commit is on disk when it returns; a rollback journal would
// need a folder sync after each commit for the same.
constexpr const char* kJournal = "PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL;";
#endif

enum class Outcome { Ready, Unreadable, Failed };

struct Attempt {
    Outcome outcome = Outcome::Failed;
    std::unique_ptr<Store::Impl> impl;
    std::string reason;
};

bool IsUnreadableCode(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// Runs a statement that yields at most one integer (a pragma, a count).
int QueryInt(sqlite3* db, const char* sql, int& rc) {
    sqlite3_stmt* st = nullptr;
    int value = 0;
    rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(st);
        if (rc == SQLITE_ROW) {
            value = sqlite3_column_int(st, 0);
            rc = SQLITE_OK;
        } else if (rc == SQLITE_DONE) {
            rc = SQLITE_OK;
        }
    }
    sqlite3_finalize(st);
    return value;
}

std::string QueryText(sqlite3* db, const char* sql, int& rc) {
    sqlite3_stmt* st = nullptr;
    std::string value;
    rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    if (rc == SQLITE_OK && (rc = sqlite3_step(st)) == SQLITE_ROW) {
        if (auto* p = sqlite3_column_text(st, 0)) value = reinterpret_cast<const char*>(p);
        rc = SQLITE_OK;
    }
    sqlite3_finalize(st);
    return value;
}

// SQLite's integrity report may span lines and run long; the notice is one short line.
std::string OneLine(std::string text) {
    constexpr size_t kMaxLength = 120;
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    if (text.size() > kMaxLength) text = text.substr(0, kMaxLength) + "...";
    return text;
}

Attempt Fail(Attempt a, Outcome outcome, std::string reason) {
    a.outcome = outcome;
    a.reason = std::move(reason);
    a.impl.reset(); // closes the connection, so the file can be renamed
    return a;
}

// A failed SQLite call: unreadable for a damaged or foreign file, a plain failure for anything else (busy for
// longer than the timeout, no permission, disk errors), which must never cost the player the file.
Attempt FromCode(Attempt a, int rc, const char* during) {
    std::string why = std::string(during) + ": " + sqlite3_errstr(rc);
    if ((rc & 0xff) == SQLITE_BUSY) why += " (another process holds the file)";
    return Fail(std::move(a), IsUnreadableCode(rc) ? Outcome::Unreadable : Outcome::Failed, why);
}

// Inside one write transaction, so two processes opening an empty file at once cannot both create the schema:
// an empty file gets our schema; our own file of the current version is taken; anything else is unreadable.
Attempt Classify(Attempt a) {
    sqlite3* db = a.impl->db;
    int rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return FromCode(std::move(a), rc, "reading the file");
    int appId = QueryInt(db, "PRAGMA application_id", rc);
    int version = rc == SQLITE_OK ? QueryInt(db, "PRAGMA user_version", rc) : 0;
    int objects = rc == SQLITE_OK ? QueryInt(db, "SELECT count(*) FROM sqlite_schema", rc) : 0;
    if (rc != SQLITE_OK) return FromCode(std::move(a), rc, "reading the schema");

    if (appId == 0 && version == 0 && objects == 0) {
        const std::string create = std::string(kCreateSchema) +
                                   "PRAGMA application_id = " + std::to_string(kStoreApplicationId) + ";" +
                                   "PRAGMA user_version = " + std::to_string(kStoreSchemaVersion) + ";";
        rc = sqlite3_exec(db, create.c_str(), nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) return FromCode(std::move(a), rc, "creating the store");
    } else if (appId != kStoreApplicationId) {
        return Fail(std::move(a), Outcome::Unreadable, "a database of another layout");
    } else if (version != kStoreSchemaVersion) {
        return Fail(std::move(a), Outcome::Unreadable,
                    "schema version " + std::to_string(version) + ", this build reads version " +
                        std::to_string(kStoreSchemaVersion));
    } else {
        std::string check = QueryText(db, "PRAGMA quick_check", rc);
        if (rc != SQLITE_OK) return FromCode(std::move(a), rc, "checking the file");
        if (check != "ok") return Fail(std::move(a), Outcome::Unreadable, "damaged: " + OneLine(check));
    }
    if (Result<Done> prepared = PrepareStatements(*a.impl); !prepared)
        return Fail(std::move(a), Outcome::Unreadable, "tables not as expected: " + prepared.error());
    rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return FromCode(std::move(a), rc, "creating the store");
    a.outcome = Outcome::Ready;
    return a;
}

Attempt TryOpen(const std::string& name, const std::string& label, int flags) {
    Attempt a;
    a.impl = std::make_unique<Store::Impl>();
    a.impl->label = label;
    int rc = sqlite3_open_v2(name.c_str(), &a.impl->db, flags | SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                             nullptr);
    if (rc != SQLITE_OK) return FromCode(std::move(a), rc, "opening the file");
    sqlite3_extended_result_codes(a.impl->db, 1);
    sqlite3_busy_timeout(a.impl->db, kStoreBusyTimeoutMs);
    a = Classify(std::move(a));
    if (a.outcome != Outcome::Ready) return a;
    rc = sqlite3_exec(a.impl->db, kJournal, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return FromCode(std::move(a), rc, "setting up the journal");
    return a;
}

// `file` as the path of a SQLite URI: every byte but the unreserved ones and '/' percent-encoded.
std::string UriPath(const fs::path& file) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : fs::absolute(file).string()) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

bool Exec(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

enum class Salvage { NoFile, Read, Unreadable };

// Copies the entries of our store file into the store `impl` without writing to the file:
// read-only, and failing that (a write-ahead log that cannot be read without writing its index) as an
// immutable file, which gives what was last moved into the file itself.
Salvage CopyEntriesOf(const fs::path& file, Store::Impl& impl) {
    // An empty file is what a store that could not be created leaves: nothing to read.
    std::error_code ec;
    if (!fs::exists(file, ec) || fs::file_size(file, ec) == 0) return Salvage::NoFile;
    sqlite3* db = impl.db;
    for (const char* mode : {"?mode=ro", "?immutable=1"}) {
        const std::string uri = "file:" + UriPath(file) + mode;
        sqlite3_stmt* attach = nullptr;
        sqlite3_prepare_v2(db, "ATTACH DATABASE ?1 AS saved", -1, &attach, nullptr);
        sqlite3_bind_text(attach, 1, uri.c_str(), -1, SQLITE_TRANSIENT);
        const bool attached = sqlite3_step(attach) == SQLITE_DONE;
        sqlite3_finalize(attach);
        if (!attached) continue;
        int appRc = SQLITE_OK, versionRc = SQLITE_OK;
        const int appId = QueryInt(db, "PRAGMA saved.application_id", appRc);
        const int version = QueryInt(db, "PRAGMA saved.user_version", versionRc);
        const bool read = appRc == SQLITE_OK && versionRc == SQLITE_OK;
        const bool ours = read && appId == kStoreApplicationId && version == kStoreSchemaVersion;
        const bool copied =
            ours && Exec(db, "INSERT INTO main.entries SELECT key, type, value FROM saved.entries");
        Exec(db, "DETACH DATABASE saved");
        if (copied) return Salvage::Read;
        if (read && !ours) break; // another program's file: an immutable read gives nothing else
    }
    return Salvage::Unreadable;
}

} // namespace

Result<Store::Opened> Store::Open(const fs::path& file) {
    Opened result;
    std::error_code ec;
    if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
    if (ec) {
        return Fail("store: cannot create the folder " + file.parent_path().string() + ": " + ec.message());
    }
    Attempt a = TryOpen(file.string(), file.string(), 0);
    if (a.outcome == Outcome::Unreadable) {
        const std::string reason = a.reason;
        auto aside = SetAside(file);
        if (auto* why = std::get_if<std::string>(&aside)) {
            return Fail("store: " + file.string() + " is unreadable (" + reason + ") and " + *why);
        }
        const std::string keptAside = "store: " + file.string() + " is unreadable (" + reason +
                                      "); kept it as " + std::get<fs::path>(aside).string();
        a = TryOpen(file.string(), file.string(), 0);
        if (a.outcome != Outcome::Ready)
            return Fail(keptAside + ", but a fresh store cannot be opened: " + a.reason);
        result.notice = keptAside + " and started a fresh store";
    }
    if (a.outcome != Outcome::Ready) return Fail("store: cannot open " + file.string() + ": " + a.reason);
    result.store = std::unique_ptr<Store>(new Store(std::move(a.impl)));
    SyncWrittenFiles(); // a new file, or one set aside
    return result;
}

Store::Opened Store::OpenOrKeepInMemory(const fs::path& file) {
    Result<Opened> opened = Open(file);
    if (opened) return std::move(opened).value();
    // Not SQLITE_OPEN_MEMORY: the file attached to read it would be opened in memory too.
    Attempt a = TryOpen(":memory:", file.string() + " (kept in memory)", SQLITE_OPEN_URI);
    if (a.outcome != Outcome::Ready)
        throw std::runtime_error("store: cannot open an in-memory store: " + a.reason);
    a.impl->onDisk = false;
    const char* from = "";
    switch (CopyEntriesOf(file, *a.impl)) {
    case Salvage::NoFile:
        break;
    case Salvage::Read:
        from = ", from the progress the file holds";
        break;
    case Salvage::Unreadable:
        from = ", from the start: the file cannot be read either";
        break;
    }
    Opened result;
    result.store = std::unique_ptr<Store>(new Store(std::move(a.impl)));
    result.notice =
        opened.error() + "; progress cannot be saved (the game goes on without saving" + from + ")";
    return result;
}

std::unique_ptr<Store> Store::OpenInMemory() {
    Attempt a = TryOpen(":memory:", "the in-memory store", SQLITE_OPEN_MEMORY);
    // An in-memory database can only fail for lack of memory: our own fault to report loudly.
    if (a.outcome != Outcome::Ready)
        throw std::runtime_error("store: cannot open an in-memory store: " + a.reason);
    a.impl->onDisk = false;
    return std::unique_ptr<Store>(new Store(std::move(a.impl)));
}

} // namespace sinkhole

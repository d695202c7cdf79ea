#include "platform/core/file_sync.h"
#include "platform/core/format.h"
#include "platform/store/store_db.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <limits>

namespace sinkhole {
namespace {

constexpr const char* kTypeNames[] = {"int", "float", "string"};

const char* TypeName(Store::Type type) {
    return kTypeNames[static_cast<int>(type)];
}

std::optional<Store::Type> TypeFromName(std::string_view name) {
    for (int i = 0; i < 3; ++i)
        if (name == kTypeNames[i]) return static_cast<Store::Type>(i);
    return std::nullopt;
}

// One stored value as SQLite gave it back.
struct Stored {
    Store::Type type = Store::Type::Int;
    int64_t integer = 0;
    double real = 0;
    std::string text;
};

int ClampToInt(int64_t v) {
    constexpr int64_t lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
    return static_cast<int>(v < lo ? lo : v > hi ? hi : v);
}

std::string ColumnText(sqlite3_stmt* st, int column) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, column));
    return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(st, column))) : std::string();
}

// Reads columns (type, value) starting at `first`; nullopt for a type name we do not know, which only a hand
// edit of the file can produce.
std::optional<Stored> ReadRow(sqlite3_stmt* st, int first) {
    auto type = TypeFromName(ColumnText(st, first));
    if (!type) return std::nullopt;
    Stored s;
    s.type = *type;
    switch (*type) {
    case Store::Type::Int:
        s.integer = sqlite3_column_int64(st, first + 1);
        break;
    case Store::Type::Float:
        s.real = sqlite3_column_double(st, first + 1);
        break;
    case Store::Type::String:
        s.text = ColumnText(st, first + 1);
        break;
    }
    return s;
}

std::string TextOf(const Stored& s) {
    switch (s.type) {
    case Store::Type::Int:
        return std::to_string(ClampToInt(s.integer));
    case Store::Type::Float:
        return FloatToText(static_cast<float>(s.real));
    case Store::Type::String:
        return s.text;
    }
    return {};
}

void BindText(sqlite3_stmt* st, int index, std::string_view text) {
    // SQLITE_TRANSIENT: SQLite copies, so the caller's buffer may go away before the step.
    sqlite3_bind_text(st, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

// Resets a statement when the scope ends, on every path, so no read lock is left behind.
struct StatementScope {
    sqlite3_stmt* st;
    ~StatementScope() {
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
    }
};

// `keys` as the message names them: 'Level', or 'Level', 'ThisLevel' for a group.
void ReportFailure(const Store::Impl& impl, const char* what, std::string_view keys, const char* reason) {
    std::fprintf(stderr, "store: could not %s %.*s in %s: %s\n", what, static_cast<int>(keys.size()),
                 keys.data(), impl.label.c_str(), reason);
}

std::string Quoted(std::string_view key) {
    return "'" + std::string(key) + "'";
}

std::optional<Stored> Find(Store::Impl& impl, std::string_view key) {
    StatementScope scope{impl.select};
    BindText(impl.select, 1, key);
    int rc = sqlite3_step(impl.select);
    if (rc == SQLITE_ROW) return ReadRow(impl.select, 0);
    if (rc != SQLITE_DONE) ReportFailure(impl, "read", Quoted(key), sqlite3_errmsg(impl.db));
    return std::nullopt;
}

// A store that cannot be written (a read-only file, a full disk) fails every write of the session alike:
// the first failure says that progress cannot be saved, the ones after it are quiet until a write works
// again.
void SayCannotSave(Store::Impl& impl, const char* what, std::string_view keys, const char* why) {
    if (impl.writesFailing) return;
    impl.writesFailing = true;
    const std::string reason =
        std::string(why) + "; progress cannot be saved (the game goes on without saving)";
    ReportFailure(impl, what, keys, reason.c_str());
}

void Landed(Store::Impl& impl) {
    impl.writesFailing = false;
    if (impl.onDisk) SyncWrittenFiles();
}

// Runs one prepared write: as its own transaction (autocommit), durable on return or undone whole; inside
// a group, as part of the group's transaction, which its end commits or undoes.
void Write(Store::Impl& impl, sqlite3_stmt* st, std::string_view key, const char* what) {
    ++impl.writes;
    StatementScope scope{st};
    Store::Impl::Group& group = impl.group;
    if (group.open) {
        group.keys += (group.keys.empty() ? "" : ", ") + Quoted(key);
        // After a failure the group is undone at its end, which says so naming all its keys.
        if (group.why.empty() && sqlite3_step(st) != SQLITE_DONE) group.why = sqlite3_errmsg(impl.db);
        return;
    }
    if (sqlite3_step(st) == SQLITE_DONE) {
        Landed(impl);
        return;
    }
    SayCannotSave(impl, what, Quoted(key), sqlite3_errmsg(impl.db));
}

void Put(Store::Impl& impl, std::string_view key, Store::Type type, auto bindValue) {
    BindText(impl.upsert, 1, key);
    sqlite3_bind_text(impl.upsert, 2, TypeName(type), -1, SQLITE_STATIC);
    bindValue(impl.upsert, 3);
    Write(impl, impl.upsert, key, "write");
}

} // namespace

Store::Impl::~Impl() {
    for (sqlite3_stmt* st : {select, upsert, remove, list})
        sqlite3_finalize(st);
    sqlite3_close(db);
}

Result<Done> PrepareStatements(Store::Impl& impl) {
    struct {
        sqlite3_stmt** slot;
        const char* sql;
    } const statements[] = {
        {&impl.select, "SELECT type, value FROM entries WHERE key = ?1"},
        {&impl.upsert, "INSERT OR REPLACE INTO entries (key, type, value) VALUES (?1, ?2, ?3)"},
        {&impl.remove, "DELETE FROM entries WHERE key = ?1"},
        {&impl.list, "SELECT key, type, value FROM entries ORDER BY key"},
    };
    for (const auto& s : statements) {
        if (sqlite3_prepare_v3(impl.db, s.sql, -1, SQLITE_PREPARE_PERSISTENT, s.slot, nullptr) != SQLITE_OK)
            return Fail(sqlite3_errmsg(impl.db));
    }
    return Done{};
}

Store::Store(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Store::~Store() = default;

void Store::SetInt(std::string_view key, int value) {
    Put(*impl_, key, Type::Int, [&](sqlite3_stmt* st, int i) { sqlite3_bind_int64(st, i, value); });
}

void Store::SetFloat(std::string_view key, float value) {
    if (std::isnan(value)) {
        // SQLite would turn NaN into NULL; keeping the old value beats storing a number nobody wrote.
        ReportFailure(*impl_, "write", Quoted(key), "the value is not a number; the old value is kept");
        return;
    }
    // A double holds every float exactly, so the value reads back bit for bit.
    Put(*impl_, key, Type::Float,
        [&](sqlite3_stmt* st, int i) { sqlite3_bind_double(st, i, static_cast<double>(value)); });
}

void Store::SetString(std::string_view key, std::string_view value) {
    Put(*impl_, key, Type::String, [&](sqlite3_stmt* st, int i) { BindText(st, i, value); });
}

int Store::GetInt(std::string_view key, int defaultValue) const {
    auto s = Find(*impl_, key);
    if (!s || s->type == Type::String) return defaultValue;
    if (s->type == Type::Int) return ClampToInt(s->integer);
    if (std::isnan(s->real)) return defaultValue;
    double cut = std::trunc(s->real);
    if (cut <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    if (cut >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    return static_cast<int>(cut);
}

float Store::GetFloat(std::string_view key, float defaultValue) const {
    auto s = Find(*impl_, key);
    if (!s || s->type == Type::String) return defaultValue;
    if (s->type == Type::Int) return static_cast<float>(ClampToInt(s->integer));
    return static_cast<float>(s->real);
}

std::string Store::GetString(std::string_view key, std::string_view defaultValue) const {
    auto s = Find(*impl_, key);
    if (!s || s->type != Type::String) return std::string(defaultValue);
    return std::move(s->text);
}

uint64_t Store::writeCount() const {
    return impl_->writes;
}

bool Store::HasKey(std::string_view key) const {
    return Find(*impl_, key).has_value();
}

void Store::DeleteKey(std::string_view key) {
    BindText(impl_->remove, 1, key);
    Write(*impl_, impl_->remove, key, "delete");
}

void Store::WriteTogether(const std::function<void()>& writes) {
    Impl& impl = *impl_;
    Impl::Group& group = impl.group;
    if (group.open) {
        writes();
        return;
    }
    group = {true, {}, {}};
    // Taking the write lock first (waiting for another process as a single write does) keeps the values
    // read inside the group from changing before the group's writes land. When the transaction cannot
    // begin the writes still run, so that the caller's reads and choices go on, and change nothing.
    if (sqlite3_exec(impl.db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
        group.why = sqlite3_errmsg(impl.db);
    struct EndGroup {
        Impl& impl;
        const int exceptions = std::uncaught_exceptions();
        ~EndGroup() {
            Impl::Group& group = impl.group;
            group.open = false;
            // A group left by an exception is undone quietly: its writes may be half done.
            const bool thrown = std::uncaught_exceptions() > exceptions;
            if (!thrown && group.why.empty()) {
                if (sqlite3_exec(impl.db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK) {
                    Landed(impl);
                    return;
                }
                group.why = sqlite3_errmsg(impl.db);
            }
            if (!thrown) SayCannotSave(impl, "write", group.keys, group.why.c_str());
            // SQLite may have undone the transaction itself (a full disk does); otherwise undo it here.
            if (!sqlite3_get_autocommit(impl.db))
                sqlite3_exec(impl.db, "ROLLBACK", nullptr, nullptr, nullptr);
        }
    } end{impl};
    writes();
}

std::vector<Store::Entry> Store::List() const {
    std::vector<Entry> entries;
    StatementScope scope{impl_->list};
    int rc;
    while ((rc = sqlite3_step(impl_->list)) == SQLITE_ROW) {
        if (auto s = ReadRow(impl_->list, 1))
            entries.push_back({ColumnText(impl_->list, 0), s->type, TextOf(*s)});
    }
    if (rc != SQLITE_DONE)
        std::fprintf(stderr, "store: could not list %s: %s\n", impl_->label.c_str(),
                     sqlite3_errmsg(impl_->db));
    return entries;
}

std::optional<Store::Entry> Store::GetEntry(std::string_view key) const {
    auto s = Find(*impl_, key);
    if (!s) return std::nullopt;
    return Entry{std::string(key), s->type, TextOf(*s)};
}

std::filesystem::path DefaultStoreFile(const std::filesystem::path& dataDir) {
    return dataDir / "store.db";
}

} // namespace sinkhole

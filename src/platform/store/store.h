#pragma once
/// The persistent key-value store: typed values by key in one SQLite file in the data folder
/// (`<data-dir>/store.db`, see DefaultStoreFile). Every write is its own transaction, or one of a group
/// written together (WriteTogether), and is durable when the call returns. Another process holding the file
/// (the `store` tool while the game runs) is waited for, for several seconds, never mistaken for an
/// unreadable file.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/result.h"

namespace sinkhole {

class Store {
public:
    enum class Type { Int, Float, String };
    /// One stored key. `text`: integers in decimal, floats by FloatToText, strings as they are.
    struct Entry {
        std::string key;
        Type type;
        std::string text;
    };
    /// A store opened from its file, and what the player should be told about it.
    struct Opened {
        std::unique_ptr<Store> store;
        std::optional<std::string> notice;
    };

    /// Opens or creates the store file (parent folders created). An unreadable file (not a database, damaged,
    /// or a schema we do not know) is renamed aside under a new name that never overwrites anything, `notice`
    /// says so in one line naming both paths, and a fresh store is used. Fails only when no store can be had
    /// at all (folder not writable, file held by another process for too long...).
    static Result<Opened> Open(const std::filesystem::path& file);
    /// For the game, which plays on whatever the disk does: Open's store, or, when no store can be had
    /// (a full or read-only disk, a file that cannot be created or stays busy), a store in memory that
    /// starts with what the file still gives to read and saves nothing. `notice` then says, in one line,
    /// that progress cannot be saved; the file is left as it is.
    static Opened OpenOrKeepInMemory(const std::filesystem::path& file);
    /// A private store that lives as long as the object; for tests.
    static std::unique_ptr<Store> OpenInMemory();

    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    /// Writes replace the key's value and type. A write that fails (disk full, file taken away) writes one
    /// line to standard error and leaves the old value. A NaN float is refused that way too.
    void SetInt(std::string_view key, int value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);

    /// Reads give `defaultValue` for an absent key. A float read of an int key gives its value; an int read
    /// of a float key cuts toward zero (clamped to the int range); a string key reads as the default for
    /// numbers, and number keys read as the default for strings.
    int GetInt(std::string_view key, int defaultValue = 0) const;
    float GetFloat(std::string_view key, float defaultValue = 0) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = "") const;
    bool HasKey(std::string_view key) const;
    /// Removing an absent key does nothing.
    void DeleteKey(std::string_view key);
    /// Runs `writes`, calls of the Set and Delete functions above (reads too), as one transaction: values
    /// that belong together (the level reached and the scene drawn for it) land all or none, whenever
    /// the process is stopped. A failure is said as a single write's is, and leaves every old value.
    /// Nested calls join the outer one.
    void WriteTogether(const std::function<void()>& writes);
    /// Every key, sorted by key (byte order).
    std::vector<Entry> List() const;
    /// Counts the writes and deletes asked of this store (failed ones too): a reader that saw a value
    /// when the count was the same knows it is unchanged, short of another process writing the file.
    uint64_t writeCount() const;
    std::optional<Entry> GetEntry(std::string_view key) const;

    struct Impl;

private:
    explicit Store(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

/// `<dataDir>/store.db`: where the game and the `store` tool keep the store.
std::filesystem::path DefaultStoreFile(const std::filesystem::path& dataDir);

} // namespace sinkhole

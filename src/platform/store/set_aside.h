#pragma once
// Private to the store: moving an unreadable store file out of the way without losing it.
#include <filesystem>
#include <string>
#include <variant>

namespace sinkhole {

// Renames `file` to `<stem>.unreadable-<N><ext>` beside it, with the lowest N whose name is free, and moves
// the SQLite side files (`-journal`, `-wal`, `-shm`) along with it so none is applied to a fresh store. The
// rename never replaces an existing file, even one created meanwhile. Gives the new path, or why it failed.
std::variant<std::filesystem::path, std::string> SetAside(const std::filesystem::path& file);

} // namespace sinkhole

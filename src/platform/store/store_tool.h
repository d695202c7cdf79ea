#pragma once
/// `sinkhole store`: reads and edits the store from the command line.
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace sinkhole {

/// Runs one store command on `<dataDir>/store.db`. `args` are the words after `store`:
///   list                             one `KEY<TAB>TYPE<TAB>VALUE` line per key, sorted by key; 0
///   get KEY                          the value on one line and 0, or nothing on standard output, "store: no
///   key 'KEY'" on standard error and 1 when absent set KEY int|float|string VALUE   0; int is a 32-bit
///   decimal, float a finite decimal number delete KEY                       0, also when the key was absent
/// A bad command, type or value, a missing or extra argument, or a store that cannot be opened or written
/// exits 2 with one line on `err`. A notice about an unreadable file kept aside goes to `err` too.
int RunStoreTool(const std::vector<std::string>& args, const std::filesystem::path& dataDir,
                 std::ostream& out, std::ostream& err);

} // namespace sinkhole

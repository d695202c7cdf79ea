#include "app/cli/output_paths.h"

#include "platform/services/services.h"
#include "platform/store/store.h"

namespace sinkhole::app {
namespace fs = std::filesystem;

namespace {

// The names the data folder keeps: the store with the files SQLite keeps beside it and the copies of
// one that could not be read, the settings (and their temporary and kept-aside copies), the service logs.
bool IsDataFolderName(const std::string& name, const fs::path& dataDir) {
    const fs::path storeFile = DefaultStoreFile(dataDir);
    const std::string store = storeFile.filename().string();
    const std::string settings = kSettingsFileName;
    for (const std::string& own : {store, store + "-wal", store + "-shm", store + "-journal", settings,
                                   std::string(kAnalyticsFileName), std::string(kSocialFileName)})
        if (name == own) return true;
    // SetAside's copies: `<stem>.unreadable-<N><ext>`.
    return name.starts_with(storeFile.stem().string() + ".unreadable-") || name.starts_with(settings + ".");
}

// The data folder's own file that `file` is, by its name or (through a symbolic or a hard link) by
// being the same file; empty when it is none of them.
fs::path DataFolderFile(const fs::path& file, const fs::path& dataDir) {
    std::error_code ec;
    const fs::path folder = fs::weakly_canonical(dataDir, ec);
    if (ec) return {};
    const fs::path resolved = fs::weakly_canonical(file, ec);
    if (!ec && resolved.parent_path() == folder && IsDataFolderName(resolved.filename().string(), dataDir))
        return resolved;
    if (!fs::exists(file, ec)) return {};
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec))
        if (IsDataFolderName(entry.path().filename().string(), dataDir) &&
            fs::equivalent(file, entry.path(), ec))
            return entry.path();
    return {};
}

} // namespace

Result<Done> CheckOutputPath(std::string_view option, const fs::path& file,
                             const std::optional<fs::path>& dataDir) {
    const std::string head = std::string(option) + ": '" + file.string() + "'";
    std::error_code ec;
    if (fs::is_directory(file, ec)) return Fail(head + " is a folder; expected a file");
    const fs::path parent = file.parent_path();
    if (!parent.empty() && !fs::is_directory(parent, ec)) return Fail(head + ": its folder does not exist");
    if (dataDir) {
        const fs::path own = DataFolderFile(file, *dataDir);
        if (!own.empty())
            return Fail(head + " is the data folder's " + own.filename().string() +
                        ", which an output never replaces; choose another file");
    }
    return Done{};
}

} // namespace sinkhole::app

#include "platform/store/set_aside.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace sinkhole {
namespace fs = std::filesystem;
namespace {

constexpr const char* kSideSuffixes[] = {"-journal", "-wal", "-shm"};
constexpr int kMaxAttempts = 10000;

// rename(2) without replacing `to`: renameat2 where the file system supports it, else link and unlink,
// which fails just the same when `to` exists. Gives 0 or an errno value.
int RenameNoReplace(const fs::path& from, const fs::path& to) {
#ifdef RENAME_NOREPLACE
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
#endif
#ifdef __EMSCRIPTEN__
    // Emscripten's in-memory file system (the page's store) has no hard links: the set-aside name is
    // one nobody else is writing, so a look before the rename is enough.
    std::error_code ec;
    if (fs::exists(to, ec)) return EEXIST;
    if (std::rename(from.c_str(), to.c_str()) != 0) return errno;
    return 0;
#endif
    if (link(from.c_str(), to.c_str()) != 0) return errno;
    if (unlink(from.c_str()) != 0) return errno;
    return 0;
}

fs::path WithSuffix(const fs::path& p, const char* suffix) {
    return fs::path(p.native() + suffix);
}

} // namespace

std::variant<fs::path, std::string> SetAside(const fs::path& file) {
    const fs::path folder = file.parent_path();
    const std::string stem = file.stem().native(), ext = file.extension().native();
    for (int n = 1; n <= kMaxAttempts; ++n) {
        fs::path aside = folder / (stem + ".unreadable-" + std::to_string(n) + ext);
        // A side file of an earlier set-aside file counts as taken too, so sets never mix.
        std::error_code ec;
        bool taken = false;
        for (const char* suffix : kSideSuffixes)
            taken = taken || fs::exists(WithSuffix(aside, suffix), ec);
        if (taken) continue;
        int err = RenameNoReplace(file, aside);
        if (err == EEXIST) continue;
        if (err != 0)
            return "could not rename " + file.string() + " to " + aside.string() + ": " + std::strerror(err);
        for (const char* suffix : kSideSuffixes) {
            fs::path side = WithSuffix(file, suffix);
            if (!fs::exists(side, ec)) continue;
            int sideErr = RenameNoReplace(side, WithSuffix(aside, suffix));
            if (sideErr != 0)
                return "kept the file as " + aside.string() + " but could not move " + side.string() + ": " +
                       std::strerror(sideErr);
        }
        return aside;
    }
    return "no free name beside " + file.string() + " to keep it under";
}

} // namespace sinkhole

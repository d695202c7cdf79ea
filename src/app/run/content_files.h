#pragma once
/// The files of a content root as replays and the watch see them: every regular `.json` file under
/// it (the build list, scenes, prefabs, animation controllers and clips).
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace sinkhole::app {

/// Paths relative to `root` with forward slashes, sorted.
std::vector<std::string> ContentFiles(const std::filesystem::path& root);

/// The content's identity: FNV-1a (64 bits) over each content file's relative path and bytes, in
/// sorted order, as 16 lowercase hex digits. Any edit, added or removed file changes it.
std::string HashContent(const std::filesystem::path& root);

/// What tells an edit of one file: the hash of its bytes. (Modification times tick too coarsely to
/// tell two quick writes apart.)
struct FileStamp {
    std::string path; ///< relative to the root
    uint64_t hash = 0;
    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

/// The stamps of every content file, sorted by path; reads every file (a few hundred kilobytes).
std::vector<FileStamp> StampContent(const std::filesystem::path& root);

} // namespace sinkhole::app

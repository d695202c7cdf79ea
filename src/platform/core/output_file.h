#pragma once
/// The one way the program writes a file for its user (a report, a picture, a replay, a log, the
/// settings): every write and the close are checked, a failure says `PATH: reason`, and no
/// half-written file is left under the asked name.
///
///     Result<Done> written = WriteWholeFile(path, text);
///     if (!written) err << "sinkhole: --report: " << written.error() << '\n';
///
/// A whole file is written to a temporary name beside it and renamed over the asked name once it is
/// complete, so a reader (or a kill at any moment) sees the old file or the new one. A streamed file
/// is written under its own name as it grows, so that a tool can follow it while the game plays; a
/// failed write removes it. A target that is not a regular file (`/dev/null`, `/dev/stdout`, a pipe)
/// is written in place and never removed.
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/core/result.h"

namespace sinkhole {

class OutputFile {
public:
    enum class Mode { Whole, Streamed };

    /// Creates the file (a whole file's temporary); fails when it cannot be created.
    static Result<OutputFile> Open(const std::filesystem::path& path, Mode mode);
    OutputFile(OutputFile&& other) noexcept;
    OutputFile& operator=(OutputFile&& other) noexcept;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    /// Not closed: a whole file's temporary is removed (the asked name keeps what it had); a streamed
    /// file keeps what reached it, unless a write failed.
    ~OutputFile();

    /// Buffered; the first failure is kept for `Close`.
    void Write(std::string_view bytes);
    /// Hands what is buffered to the file, so that a reader sees it.
    void Flush();
    bool failed() const { return !problem_.empty(); }
    /// Writes the rest and closes; a whole file then takes its asked name. On failure nothing is left
    /// under the asked name (a whole file's old version excepted) and the error is `PATH: reason`.
    [[nodiscard]] Result<Done> Close();
    const std::filesystem::path& path() const { return path_; }

private:
    OutputFile() = default;
    void WriteOut(std::string_view bytes);
    /// Keeps the first failure.
    void Remember(int error);
    void Release();
    void Discard();

    std::filesystem::path path_;    ///< the asked name, as messages name it
    std::filesystem::path target_;  ///< the file it names (through a symbolic link)
    std::filesystem::path written_; ///< where the bytes go: the temporary, or the asked name
    int fd_ = -1;
    bool regular_ = true; ///< a regular file (renamed or removed); else written in place
    Mode mode_ = Mode::Whole;
    std::string buffer_;
    std::string problem_;
};

/// `bytes` as the whole of `path`, or an error and `path` as it was.
[[nodiscard]] Result<Done> WriteWholeFile(const std::filesystem::path& path, std::string_view bytes);

} // namespace sinkhole

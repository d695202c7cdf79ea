#include "platform/core/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace sinkhole {
namespace fs = std::filesystem;

namespace {

constexpr size_t kBufferBytes = 64 * 1024;

std::string Reason(const fs::path& path, int error) {
    return path.string() + ": " + std::strerror(error);
}

// A hidden sibling no other writer picks: this process's id and a count of its own temporaries.
fs::path TemporaryBeside(const fs::path& target) {
    static std::atomic<unsigned> count{0};
    return target.parent_path() / ("." + target.filename().string() + ".tmp-" + std::to_string(::getpid()) +
                                   "-" + std::to_string(count++));
}

// The rename is lasting only once the folder that holds it is.
void SyncFolderOf(const fs::path& file) {
    const fs::path folder = file.parent_path().empty() ? fs::path(".") : file.parent_path();
    const int fd = ::open(folder.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    static_cast<void>(::fsync(fd));
    ::close(fd);
}

} // namespace

Result<OutputFile> OutputFile::Open(const fs::path& path, Mode mode) {
    OutputFile f;
    f.path_ = path;
    f.mode_ = mode;
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (fs::is_directory(status)) return Fail(Reason(path, EISDIR));
    // Names under /dev and /proc are devices and open files (/dev/stdout), never files to replace.
    const std::string text = path.string();
    const bool device = text.starts_with("/dev/") || text.starts_with("/proc/");
    f.regular_ = !device && (!fs::exists(status) || fs::is_regular_file(status));
    // A symbolic link is written through: the file it names is the one replaced.
    fs::path target = path;
    if (f.regular_ && fs::is_symlink(path, ec)) {
        const fs::path resolved = fs::canonical(path, ec);
        if (!ec) target = resolved;
    }
    f.written_ = f.regular_ && mode == Mode::Whole ? TemporaryBeside(target) : target;
    const int flags = O_WRONLY | O_CLOEXEC | O_CREAT | (f.written_ == target ? O_TRUNC : O_EXCL);
    f.fd_ = ::open(f.written_.c_str(), flags, 0666);
    if (f.fd_ < 0) return Fail(Reason(path, errno));
    // A file replaced by rename keeps the permissions it had, as one rewritten in place would (the
    // status above follows a link to the file it names, the target).
    if (f.written_ != target && fs::is_regular_file(status))
        (void)::fchmod(f.fd_, static_cast<mode_t>(status.permissions() & fs::perms::mask));
    f.target_ = target;
    f.buffer_.reserve(kBufferBytes);
    return f;
}

OutputFile::OutputFile(OutputFile&& other) noexcept
    : path_(std::move(other.path_)), target_(std::move(other.target_)), written_(std::move(other.written_)),
      fd_(other.fd_), regular_(other.regular_), mode_(other.mode_), buffer_(std::move(other.buffer_)),
      problem_(std::move(other.problem_)) {
    other.fd_ = -1;
}

OutputFile& OutputFile::operator=(OutputFile&& other) noexcept {
    if (this != &other) {
        Release();
        path_ = std::move(other.path_);
        target_ = std::move(other.target_);
        written_ = std::move(other.written_);
        fd_ = other.fd_;
        regular_ = other.regular_;
        mode_ = other.mode_;
        buffer_ = std::move(other.buffer_);
        problem_ = std::move(other.problem_);
        other.fd_ = -1;
    }
    return *this;
}

OutputFile::~OutputFile() {
    Release();
}

void OutputFile::Release() {
    if (fd_ < 0) return;
    if (mode_ == Mode::Whole)
        Discard();
    else
        static_cast<void>(Close());
}

void OutputFile::Write(std::string_view bytes) {
    if (failed() || fd_ < 0) return;
    if (buffer_.size() + bytes.size() > kBufferBytes) Flush();
    if (bytes.size() >= kBufferBytes)
        WriteOut(bytes);
    else
        buffer_.append(bytes);
}

void OutputFile::Flush() {
    if (buffer_.empty()) return;
    WriteOut(buffer_);
    buffer_.clear();
}

void OutputFile::WriteOut(std::string_view bytes) {
    while (!bytes.empty() && !failed()) {
        const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return Remember(n < 0 ? errno : ENOSPC);
        bytes.remove_prefix(static_cast<size_t>(n));
    }
}

void OutputFile::Remember(int error) {
    if (problem_.empty()) problem_ = Reason(path_, error);
}

// Closes and removes the temporary; the asked name keeps what it had.
void OutputFile::Discard() {
    ::close(fd_);
    fd_ = -1;
    if (regular_) ::unlink(written_.c_str());
}

Result<Done> OutputFile::Close() {
    if (fd_ < 0) return Fail(problem_.empty() ? Reason(path_, EBADF) : problem_);
    Flush();
    // A regular file's bytes may meet the full disk only when the system writes them back.
    if (!failed() && regular_ && ::fsync(fd_) != 0) Remember(errno);
    if (::close(fd_) != 0) Remember(errno);
    fd_ = -1;
    const bool renamed = written_ != target_;
    if (!failed() && renamed && std::rename(written_.c_str(), target_.c_str()) != 0) Remember(errno);
    if (failed()) {
        if (regular_) ::unlink(written_.c_str());
        return Fail(problem_);
    }
    if (renamed) SyncFolderOf(target_);
    return Done{};
}

Result<Done> WriteWholeFile(const fs::path& path, std::string_view bytes) {
    Result<OutputFile> file = OutputFile::Open(path, OutputFile::Mode::Whole);
    if (!file) return Fail(file.error());
    file->Write(bytes);
    return file->Close();
}

} // namespace sinkhole

#pragma once
// A disk that fills up when a test says so, under SQLite: its default file system with every write
// counted, where a write that would grow a file fails once the disk is full, as ENOSPC fails it, and a
// shared-memory index that would grow fails to map, as SQLite's own does on a full disk ("disk I/O
// error"). Installed as SQLite's default while the object lives; one at a time.
namespace sinkhole::test {

class FullDisk {
public:
    FullDisk();
    ~FullDisk();
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    /// The disk fills after `writes` more writes have landed (0: now).
    void FillAfter(int writes);
    /// Room again: every write lands.
    void Free();
    /// Writes that landed since the disk was installed.
    int landed() const;
};

} // namespace sinkhole::test

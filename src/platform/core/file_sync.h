#pragma once
/// Files that must outlive the program (the store, the settings) are written where the platform keeps
/// them. On a desktop that is the disk, durable when the write returns. On the web page the data
/// folder is a copy in memory of the browser's IndexedDB: after each such write this carries the
/// folder there, so a tab closed after something was shown as saved loses nothing.
namespace sinkhole {

/// Asks that the files written since the last call reach lasting storage; returns at once. Desktop:
/// nothing to do. Web page: the page's sync of the data folder to IndexedDB (one at a time, the writes
/// made meanwhile carried by a second one right after).
void SyncWrittenFiles();

} // namespace sinkhole

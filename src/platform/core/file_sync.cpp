// On the web the page's script owns the IndexedDB mount (it must be read before the game starts), so
// the sync is its function; in the node runner, which mounts nothing, there is no such function.
#include "platform/core/file_sync.h"

#if defined(__EMSCRIPTEN__)
#include <emscripten/emscripten.h>
#endif

namespace sinkhole {

#if defined(__EMSCRIPTEN__)

EM_JS(void, sinkhole_sync_written_files, (), {
    if (Module["syncDataFolder"]) Module["syncDataFolder"]();
});

void SyncWrittenFiles() {
    sinkhole_sync_written_files();
}

#else

void SyncWrittenFiles() {}

#endif

} // namespace sinkhole

#pragma once
// Private to the window: swaps the session's recording sound backend for the mixer.
#include <filesystem>
#include <iosfwd>

namespace sinkhole {
class World;
}

namespace sinkhole::app {

/// Installs the SDL_mixer backend in `world`, keeping the clip library and the switches, and adds
/// the clips of `clipFile` (the synthesis recipes). Problems are written to `err`, one line each; a
/// machine without an audio device stays silent.
void InstallMixerSound(World& world, const std::filesystem::path& clipFile, std::ostream& err);

} // namespace sinkhole::app

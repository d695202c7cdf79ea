// All three services at once, as the program and the whole-game tests install them.
#include "platform/services/services.h"

namespace sinkhole {

ServiceBackends InstallServices(World& world, const Settings& settings, const std::filesystem::path& dataDir,
                                bool recording) {
    ServiceBackends out;
    if (recording) {
        out.recordedAnalytics = InstallRecordingAnalytics(world);
        out.recordedSocial = InstallRecordingSocialSdk(world);
        out.analytics = out.recordedAnalytics;
        out.social = out.recordedSocial;
    } else {
        out.analytics = InstallLocalAnalytics(world, settings, dataDir);
        out.social = InstallLocalSocialSdk(world, settings, dataDir);
    }
    out.advertising = &InstallAdvertising(world, settings);
    return out;
}

} // namespace sinkhole

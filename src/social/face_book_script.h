#pragma once
/// The bridge to the social network's SDK: initialises it (or, when a bridge of an earlier scene
/// already did, reports the app's activation at once) and offers three level events to the scenes.
/// It calls no other component and none calls it.
#include <string>

#include "platform/core/object.h"
#include "platform/core/reflect.h"

namespace sinkhole {

class FaceBookScript : public Component {
public:
    /// Each logs the app event of its own name with the parameter "LevelName" = `LevelNumber`.
    void LevelStarted(std::string LevelNumber);
    void LevelFailed(std::string LevelNumber);
    void LevelCompleted(std::string LevelNumber);
    /// The SDK's init-complete callback: reports the activation, or logs the failure.
    void InitCallback();

    void Awake() override;
    static void Reflect(TypeBuilder<FaceBookScript>& t);

private:
    void LogLevelEvent(const char* name, const std::string& levelNumber);
};

} // namespace sinkhole

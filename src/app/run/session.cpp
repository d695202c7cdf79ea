#include "app/run/session.h"

#include "economy/economy.h"
#include "enemies/enemies.h"
#include "finales/finales.h"
#include "flow/flow.h"
#include "pickups/pickups.h"
#include "platform/anim/anim.h"
#include "platform/audio/audio.h"
#include "platform/camera/camera.h"
#include "platform/fx/fx.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/render/renderer.h"
#include "platform/scene/scene.h"
#include "platform/services/services.h"
#include "platform/store/store.h"
#include "platform/track/track.h"
#include "platform/tween/tween.h"
#include "platform/ui/ui.h"
#include "player/player.h"
#include "presentation/presentation.h"
#include "social/social.h"

namespace sinkhole::app {
namespace {

// Items a scene places where `sinkhole settle` found them at rest start asleep there, as Bullet would
// have put them to sleep, instead of settling again from the first step.
void SleepSettledBodies(Content& content) {
    content.SetBuildListener([](int, const std::vector<PlacedObject>& objects) {
        for (const PlacedObject& o : objects)
            if (o.settled)
                if (Rigidbody* rb = o.object->GetComponentOfExactType<Rigidbody>()) rb->SleepFromStart();
    });
}

} // namespace

void RegisterAllTypes(TypeRegistry& registry) {
    RegisterInputTypes(registry);
    RegisterUiTypes(registry);
    RegisterTweenTypes(registry);
    RegisterTrackTypes(registry);
    RegisterCameraTypes(registry);
    RegisterAudioTypes(registry);
    RegisterFxTypes(registry);
    RegisterRenderTypes(registry);
    RegisterPhysicsTypes(registry);
    RegisterAnimTypes(registry);
    RegisterFlowTypes(registry);
    RegisterPlayerTypes(registry);
    RegisterPickupsTypes(registry);
    RegisterEnemiesTypes(registry);
    RegisterFinalesTypes(registry);
    RegisterPresentationTypes(registry);
    RegisterEconomyTypes(registry);
    RegisterSocialTypes(registry);
}

Session::Session(const SessionConfig& config) : config_(config), world_(std::make_unique<World>()) {
    RegisterAllTypes(types_);
    world_->random.Seed(config.seed);
}

Result<std::unique_ptr<Session>> Session::Open(const SessionConfig& config) {
    std::unique_ptr<Session> session(new Session(config));
    Result<Done> set = session->OpenContent();
    if (set) set = session->OpenStoreAndSettings();
    if (set) set = session->InstallModules();
    if (!set) return Fail(set.error());
    return session;
}

Result<Done> Session::OpenContent() {
    // A data folder that cannot be made (a full disk, a file in its way) stops nothing: the store, the
    // settings and the service logs each say what they cannot keep, and the game plays on.
    std::error_code ignored;
    std::filesystem::create_directories(config_.dataDir, ignored);

    auto content = Content::Open(config_.contentRoot, types_, config_.placement);
    if (!content) {
        return Fail(content.error().empty() ? std::string("content cannot be opened")
                                            : content.error().front().Line());
    }
    content_ = std::move(content).value();
    SleepSettledBodies(*content_);
    world_->SetSceneSource(&content_->source());
    return Done{};
}

Result<Done> Session::OpenStoreAndSettings() {
    if (config_.store) {
        store_ = config_.store;
    } else {
        // No disk trouble stops the game: without a store file it plays on in memory and says so.
        Store::Opened opened = Store::OpenOrKeepInMemory(DefaultStoreFile(config_.dataDir));
        if (opened.notice) notices_.push_back(*opened.notice);
        store_ = std::shared_ptr<Store>(std::move(opened.store));
    }
    world_->Provide<Store>(store_);

    if (config_.settings) {
        settings_ = std::make_unique<Settings>(*config_.settings);
    } else {
        SettingsLoad settings = LoadSettings(config_.dataDir);
        if (settings.notice) notices_.push_back(*settings.notice);
        settings_ = std::make_unique<Settings>(settings.settings);
    }
    return Done{};
}

Result<Done> Session::InstallModules() {
    World& w = *world_;
    Input& input = InstallInput(w);
    input.SetScreenSize(config_.width, config_.height);
    InstallUi(w);
    InstallServices(w, *settings_, config_.dataDir, /*recording=*/false);
    InstallTweens(w);
    InstallCameras(w);
    Audio& audio = InstallAudio(w); // the recording backend; the window brings the device
    audio.SetMuted(SoundCategory::Effects, !settings_->sound);
    audio.SetMuted(SoundCategory::Music, !settings_->music);
    const std::string clipFile = (config_.assets / "sounds.json").string();
    if (Result<Done> clips = LoadClipFile(audio, clipFile); !clips) return clips;
    AddSoundClipRule(types_, audio, clipFile);
    InstallFx(w);
    // Levels start with their items at rest where `sinkhole settle` found them: each sleeps within
    // a few steps rather than after Bullet's two seconds (docs/performance.md).
    PhysicsSettings physics;
    physics.sleepAtRestFromStart = true;
    InstallPhysics(w, physics);
    InstallAnimation(w, config_.contentRoot);
    // With every content rule registered, the build list's scenes are compiled before the first load.
    content_->CompileScenes();
    return Done{};
}

Session::~Session() = default;

void Session::ReportSetupNotices() {
    for (const std::string& notice : notices_)
        world_->log.Warning(notice);
    notices_.clear();
}

Result<Done> Session::Begin(int index) {
    return world_->LoadNow(index);
}

Result<Done> Session::ReloadContent(int index) {
    auto opened = Content::Open(config_.contentRoot, types_, config_.placement);
    if (!opened)
        return Fail(opened.error().empty() ? std::string("content cannot be opened")
                                           : opened.error().front().Line());
    std::unique_ptr<Content> fresh = std::move(opened).value();
    SleepSettledBodies(*fresh);
    if (auto prepared = fresh->Prepare(index); !prepared) return prepared;

    // The old content outlives the load that takes its objects down.
    std::unique_ptr<Content> old = std::move(content_);
    content_ = std::move(fresh);
    World& w = *world_;
    w.SetSceneSource(&content_->source());
    if (Animation* animation = w.Find<Animation>()) animation->ForgetLoaded();
    const Result<Done> loaded = w.LoadNow(index);
    if (loaded) return Done{};

    // Compiled yet not built: go back to the content that loaded, so the game goes on.
    content_ = std::move(old);
    w.SetSceneSource(&content_->source());
    if (const Result<Done> previous = w.LoadNow(index); !previous)
        return Fail(loaded.error() + "; and the previous content no longer loads: " + previous.error());
    return Fail(loaded.error());
}

} // namespace sinkhole::app

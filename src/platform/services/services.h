#pragma once
/// The platform services the game reaches: its settings file, analytics, adverts and the social SDK.
///
/// Every service here is a per-world module. The game looks them up with `world.Find<Analytics>()`,
/// `world.Find<AdvertisingManager>()` and `world.Find<SocialSdk>()`, and skips its call when one is
/// absent. The desktop has no advert network and no remote services, so the backends here record what
/// they are asked: the local ones append JSON lines to files in the data folder, the recording ones keep
/// the calls in memory for tests; both emit the run events `analytics_init`, `analytics`, `ad` and
/// `social`. Keys and identifiers come only from the settings file; the analytics secret key is never
/// logged nor written to an event or a file.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/value.h"

namespace sinkhole {

class World;

// --- settings --------------------------------------------------------------------------------------

struct AdvertSettings {
    bool enabled = true;
    /// Least real (unscaled) seconds between the starts of two adverts; 0 or more.
    double intervalSeconds = 30;
    /// Shows the desktop's own full-screen card where a phone would show an advert.
    bool houseInterstitial = false;
};

/// Identifiers of the remote services. Empty by default: they live in the settings file only.
struct ServiceIdentifiers {
    std::string analyticsGameKey;
    /// Never logged, never written to events or service files.
    std::string analyticsSecretKey;
    std::string socialAppId;
    std::string adUnitId;
};

struct WindowSettings {
    int width = 540;  ///< pixels, 1 or more
    int height = 960; ///< pixels, 1 or more
};

/// `settings.json` in the data folder, as a person reads and edits it.
struct Settings {
    bool sound = true;
    bool music = true;
    AdvertSettings adverts;
    ServiceIdentifiers services;
    WindowSettings window;
    /// The file as it was read. Saving writes the fields above into it, so keys this version does not
    /// know survive (and keep their order). Null before a file was read; never changed once read.
    std::shared_ptr<const nlohmann::ordered_json> document;
};

/// The files the services keep in the data folder: the settings and the two service logs.
inline constexpr const char* kSettingsFileName = "settings.json";
inline constexpr const char* kAnalyticsFileName = "analytics.jsonl";
inline constexpr const char* kSocialFileName = "social.jsonl";

struct SettingsLoad {
    Settings settings;
    /// One line for the log when the file could not be used (it is then left untouched and the
    /// defaults are used) or could not be created. Never contains a value from the file.
    std::optional<std::string> notice;
    /// The file was absent and has been written with the defaults.
    bool created = false;
};

/// Reads `<dataDir>/settings.json`, creating the folder and the file with the defaults when absent.
[[nodiscard]] SettingsLoad LoadSettings(const std::filesystem::path& dataDir);

struct SettingsSave {
    bool saved = false;
    /// Why it was not saved, or that an unreadable file was kept aside before writing.
    std::optional<std::string> notice;
};

/// Writes `<dataDir>/settings.json` atomically (a temporary file renamed over it). A file there that
/// does not load is first renamed to `settings.json.broken` (or `.broken.N`) so a person's edits are
/// never lost to an in-game switch.
[[nodiscard]] SettingsSave SaveSettings(const std::filesystem::path& dataDir, const Settings& settings);

// --- analytics -------------------------------------------------------------------------------------

enum class ProgressionStatus { Start, Fail, Complete };
/// "start", "fail" or "complete".
const char* ProgressionStatusName(ProgressionStatus status);

/// The analytics service as the game calls it.
class Analytics {
public:
    virtual ~Analytics() = default;
    /// Every call is a request of its own (the game's duplicate bridges each ask once).
    virtual void Initialize() = 0;
    /// One progression event; `progression01` is the first progression name (the level number text).
    virtual void ProgressionEvent(ProgressionStatus status, const std::string& progression01) = 0;
};

struct AnalyticsCall {
    enum class Kind { Initialize, Progression } kind = Kind::Initialize;
    ProgressionStatus status = ProgressionStatus::Start; ///< for Progression
    std::string progression01;                           ///< for Progression
};

/// Keeps every call in memory (and emits the run events).
class RecordingAnalytics final : public Analytics {
public:
    explicit RecordingAnalytics(World& world) : world_(world) {}
    void Initialize() override;
    void ProgressionEvent(ProgressionStatus status, const std::string& progression01) override;
    const std::vector<AnalyticsCall>& calls() const { return calls_; }

private:
    World& world_;
    std::vector<AnalyticsCall> calls_;
};

/// Provides an analytics backend that appends to `<dataDir>/analytics.jsonl`.
std::shared_ptr<Analytics> InstallLocalAnalytics(World& world, const Settings& settings,
                                                 const std::filesystem::path& dataDir);
std::shared_ptr<RecordingAnalytics> InstallRecordingAnalytics(World& world);

// --- adverts ---------------------------------------------------------------------------------------

/// The interstitial adverts. On the desktop the only advert is the house card, shown when the settings
/// turn it on. While an advert shows the time scale is held at 0 (re-asserted at the end of every frame,
/// whatever the game set); closing it sets 1.
class AdvertisingManager {
public:
    /// Real seconds a house card stays up before it can be closed.
    static constexpr double kCloseDelaySeconds = 2.0;

    AdvertisingManager(World& world, const AdvertSettings& settings);

    /// Returns at once. Emits `ad` "request" always (also while adverts are off); shows an advert when
    /// adverts are on, the interval since the last one has passed and one is available (the house card),
    /// emitting "shown" and setting the time scale to 0; otherwise sets the time scale to 1, unless an
    /// advert is already showing.
    void ShowInterstitial();

    bool showing() const { return showing_; }
    /// Showing for at least `kCloseDelaySeconds` of unscaled time.
    bool closable() const;
    /// Unscaled seconds left until the card can be closed (0 when closable or not showing).
    double secondsUntilClosable() const;
    /// Closes a closable advert: emits "closed" and sets the time scale to 1. False (and nothing
    /// changes) when nothing shows or it is not closable yet.
    bool Close();
    /// A tap anywhere while an advert shows goes to the advert: closes it when closable. True when the
    /// advert took the tap, so the caller hands it to nothing else.
    bool HandleTap();

    /// New rules for later requests (the in-game switches); an advert already showing stays.
    void Configure(const AdvertSettings& settings) { settings_ = settings; }
    const AdvertSettings& settings() const { return settings_; }

    /// Holds the time scale at 0 while an advert shows; the end-of-frame hook calls it.
    void HoldTimeScale();

private:
    void Request(const char* outcome);

    World& world_;
    AdvertSettings settings_;
    bool showing_ = false;
    double shownAt_ = 0;                ///< unscaled seconds
    std::optional<double> lastShownAt_; ///< unscaled seconds
};

/// Emplaces the manager (also when adverts are off, so requests are still recorded) and adds its hook.
AdvertisingManager& InstallAdvertising(World& world, const Settings& settings);

// --- social SDK ------------------------------------------------------------------------------------

/// The social network's SDK as the game calls it.
class SocialSdk {
public:
    virtual ~SocialSdk() = default;
    virtual bool IsInitialized() const = 0;
    /// Starts initialising. `onInitComplete` is called on a later frame, after `IsInitialized` turned
    /// true; the callbacks may outlive the caller, so capture a `Ref`, not a raw pointer.
    /// `onHideGame(hidden)` would tell that the SDK covers the game; the desktop never does.
    virtual void Init(std::function<void()> onInitComplete, std::function<void(bool)> onHideGame) = 0;
    virtual void ActivateApp() = 0;
    virtual void LogAppEvent(const std::string& name, std::optional<float> valueToSum,
                             const std::map<std::string, Value>& params) = 0;
};

struct SocialCall {
    enum class Kind { Init, InitComplete, Activate, Event } kind = Kind::Init;
    std::string name;                    ///< for Event
    std::optional<float> valueToSum;     ///< for Event
    std::map<std::string, Value> params; ///< for Event
};

/// The desktop SDK: initialisation completes at the start of the next frame; every call is recorded
/// (see `Record`) and emitted as a `social` run event.
class DesktopSocialSdk : public SocialSdk {
public:
    explicit DesktopSocialSdk(World& world) : world_(world) {}
    bool IsInitialized() const override { return initialized_; }
    void Init(std::function<void()> onInitComplete, std::function<void(bool)> onHideGame) override;
    void ActivateApp() override;
    void LogAppEvent(const std::string& name, std::optional<float> valueToSum,
                     const std::map<std::string, Value>& params) override;
    /// Completes the initialisations asked for on earlier frames; the input-stage hook calls it.
    void DeliverPending();

protected:
    virtual void Record(const SocialCall& call) = 0;
    World& world() const { return world_; }

private:
    World& world_;
    bool initialized_ = false;
    struct PendingInit {
        int64_t requestedFrame = 0;
        std::function<void()> onComplete;
    };
    std::vector<PendingInit> pending_;
};

/// Keeps every call in memory.
class RecordingSocialSdk final : public DesktopSocialSdk {
public:
    using DesktopSocialSdk::DesktopSocialSdk;
    const std::vector<SocialCall>& calls() const { return calls_; }

protected:
    void Record(const SocialCall& call) override { calls_.push_back(call); }

private:
    std::vector<SocialCall> calls_;
};

/// Provides a social SDK that appends to `<dataDir>/social.jsonl`.
std::shared_ptr<SocialSdk> InstallLocalSocialSdk(World& world, const Settings& settings,
                                                 const std::filesystem::path& dataDir);
std::shared_ptr<RecordingSocialSdk> InstallRecordingSocialSdk(World& world);

// --- all at once -----------------------------------------------------------------------------------

struct ServiceBackends {
    std::shared_ptr<Analytics> analytics;
    AdvertisingManager* advertising = nullptr;
    std::shared_ptr<SocialSdk> social;
    /// Set when installed with `recording`.
    std::shared_ptr<RecordingAnalytics> recordedAnalytics;
    std::shared_ptr<RecordingSocialSdk> recordedSocial;
};

/// Provides analytics, the advertising manager and the social SDK: recording backends when
/// `recording`, else the local ones writing into `dataDir`.
ServiceBackends InstallServices(World& world, const Settings& settings, const std::filesystem::path& dataDir,
                                bool recording);

} // namespace sinkhole

/*
 * Runs the settings loader and saver against real files in a temporary folder. Loading yields the
 * settings plus two side results: whether the file was created, and an optional one-line notice
 * when the file could not be used. A bad file is never half applied: its values are dropped for
 * the defaults, and the file stays as it is until a save moves it aside. Saving merges into the
 * JSON already on disk, so keys the program does not know survive. The tests therefore check the
 * raw text and the parsed document as well as the loaded struct.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/services/services.h"
#include "platform/services/temp_dir.h"

namespace sinkhole {
namespace {

using test::TempDir;
using Json = nlohmann::ordered_json;

TEST(Settings, AbsentFileIsCreatedWithTheDefaultsReadableByAPerson) {
    TempDir dir;
    const auto dataDir = dir.path() / "nested" / "data";
    const SettingsLoad load = LoadSettings(dataDir);
    EXPECT_TRUE(load.created);
    EXPECT_FALSE(load.notice);

    // The path is relative to the temporary folder, so this read also shows that both missing
    // levels, nested and data, were made.
    const std::string file = dir.Read("nested/data/settings.json");
    // Checked on the raw text, since parsing would throw the layout away. The pattern starts with
    // a line break and two spaces, so a file written on a single line fails.
    EXPECT_NE(file.find("\n  \"sound\": true"), std::string::npos) << "indented, one key a line";

    const Json doc = Json::parse(file);
    EXPECT_EQ(doc["sound"], true);
    EXPECT_EQ(doc["music"], true);
    // Whole sections are compared, so a key too many fails as surely as a missing one. Numbers
    // compare by value: 30 matches whether it was written as 30 or 30.0.
    EXPECT_EQ(doc["adverts"],
              Json::parse(R"({"enabled": true, "interval_seconds": 30, "house_interstitial": false})"));
    EXPECT_EQ(doc["services"], Json::parse(R"({"analytics_game_key": "", "analytics_secret_key": "",
                                              "social_app_id": "", "ad_unit_id": ""})"));
    EXPECT_EQ(doc["window"], Json::parse(R"({"width": 540, "height": 960})"));

    // What was written reads back as the defaults, without a notice and without rewriting.
    const SettingsLoad again = LoadSettings(dataDir);
    // The second load finds the file the first one wrote, so it must not count as created again.
    EXPECT_FALSE(again.created);
    EXPECT_FALSE(again.notice);
    EXPECT_TRUE(again.settings.sound);
    EXPECT_EQ(again.settings.adverts.intervalSeconds, 30);
    EXPECT_EQ(again.settings.window.height, 960);
}

// One unusable settings file and what the notice has to say about it.
struct BrokenCase {
    // Becomes the test's name once spaces are underscores, so it must be unique and hold only
    // letters, digits and spaces.
    const char* what;
    const char* text;
    const char* named; ///< the place the notice must name
};

// Carries only the parameter; each test makes its own temporary folder, so cases cannot affect
// each other.
class SettingsBroken : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(SettingsBroken, IsReportedInOneLineAndLeftUntouchedWhileTheDefaultsAreUsed) {
    TempDir dir;
    dir.Write("settings.json", GetParam().text);
    const SettingsLoad load = LoadSettings(dir.path());

    // Must stop the test here, because the lines below dereference the notice.
    ASSERT_TRUE(load.notice);
    EXPECT_EQ(load.notice->find('\n'), std::string::npos) << *load.notice;
    EXPECT_NE(load.notice->find("settings.json"), std::string::npos) << *load.notice;
    EXPECT_NE(load.notice->find(GetParam().named), std::string::npos) << *load.notice;
    // Only the first case has this marker in its text; for the others the check holds trivially.
    EXPECT_EQ(load.notice->find("s3cret"), std::string::npos) << "quotes the file: " << *load.notice;
    EXPECT_FALSE(load.created);
    // Compared byte for byte: loading may report a broken file but not repair or reformat it.
    EXPECT_EQ(dir.Read("settings.json"), GetParam().text);

    // Defaults everywhere, also for the keys that were fine.
    EXPECT_TRUE(load.settings.sound);
    // Several cases hold a valid "music": false beside the bad key. Getting true here shows that
    // one bad key discards the whole file rather than just itself.
    EXPECT_TRUE(load.settings.music);
    EXPECT_TRUE(load.settings.adverts.enabled);
    EXPECT_EQ(load.settings.adverts.intervalSeconds, 30);
    EXPECT_EQ(load.settings.services.analyticsSecretKey, "");
    EXPECT_EQ(load.settings.window.width, 540);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, SettingsBroken,
    ::testing::Values(
        // The parser's own message quotes what it last read: here that would be the secret.
        BrokenCase{"cut off inside the secret",
                   "{\"music\": false, \"services\": {\"analytics_secret_key\": \"s3cret", "line 1"},
        BrokenCase{"bad JSON on a later line", "{\n  \"music\": false,\n  \"sound\": tru\n}", "line 3"},
        BrokenCase{"not an object", "[true]", "top"},
        BrokenCase{"switch as a string", R"({"music": false, "sound": "yes"})", "sound"},
        BrokenCase{"section not an object", R"({"music": false, "adverts": 5})", "adverts"},
        BrokenCase{"negative interval", R"({"adverts": {"interval_seconds": -1}})",
                   "adverts.interval_seconds"},
        BrokenCase{"fractional width", R"({"window": {"width": 540.5}})", "window.width"},
        BrokenCase{"secret as a number", R"({"services": {"analytics_secret_key": 12345}})",
                   "services.analytics_secret_key"}),
    [](const ::testing::TestParamInfo<BrokenCase>& param) {
        // For example, "not an object" becomes not_an_object; googletest does not accept spaces in
        // parameter names.
        std::string name = param.param.what;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

TEST(Settings, SavingKeepsUnknownKeysAndTheirOrderAndRoundTripsEveryField) {
    TempDir dir;
    // Leaves out music, services and the window height, and adds an unknown key both at the top
    // level and inside a known section.
    dir.Write("settings.json", R"({
  "comment": "edited by hand",
  "sound": true,
  "adverts": {"note": {"keep": [1, 2]}, "enabled": true},
  "window": {"width": 720}
})");
    SettingsLoad load = LoadSettings(dir.path());
    // The streamed dereference runs only when the assertion fails, which is just when a notice
    // exists.
    ASSERT_FALSE(load.notice) << *load.notice;
    EXPECT_EQ(load.settings.window.width, 720);
    EXPECT_EQ(load.settings.window.height, 960) << "absent keys take their defaults";

    // Every field gets a value different from its default and from the file, so one that is lost
    // on the way out or back shows up below.
    Settings s = load.settings;
    s.sound = false;
    s.music = false;
    // Filled by position: enabled, interval, house interstitial. Reordering the struct's members
    // would change what these lists mean. The interval 12.5 also shows that fractions of a second
    // are kept.
    s.adverts = {false, 12.5, true};
    s.services = {"game-key", "secret-key", "app-id", "unit-id"};
    s.window = {1080, 1920};
    const SettingsSave saved = SaveSettings(dir.path(), s);
    ASSERT_TRUE(saved.saved) << saved.notice.value_or("");
    EXPECT_FALSE(saved.notice);
    // Compares the full folder listing, so any leftover next to the settings file fails.
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"settings.json"}) << "no temporary file left behind";

    const Json doc = Json::parse(dir.Read("settings.json"));
    // Needs the ordered JSON type: plain nlohmann::json sorts its keys and would put "adverts"
    // first whatever the file's order.
    EXPECT_EQ(doc.begin().key(), "comment");
    EXPECT_EQ(doc["comment"], "edited by hand");
    // The unknown key sits inside a section that was changed, so saving has to merge within
    // sections, not replace them whole.
    EXPECT_EQ(doc["adverts"]["note"], Json::parse(R"({"keep": [1, 2]})"));

    const SettingsLoad back = LoadSettings(dir.path());
    ASSERT_FALSE(back.notice) << *back.notice;
    const Settings& r = back.settings;
    EXPECT_FALSE(r.sound);
    EXPECT_FALSE(r.music);
    EXPECT_FALSE(r.adverts.enabled);
    EXPECT_EQ(r.adverts.intervalSeconds, 12.5);
    EXPECT_TRUE(r.adverts.houseInterstitial);
    EXPECT_EQ(r.services.analyticsGameKey, "game-key");
    EXPECT_EQ(r.services.analyticsSecretKey, "secret-key");
    EXPECT_EQ(r.services.socialAppId, "app-id");
    EXPECT_EQ(r.services.adUnitId, "unit-id");
    EXPECT_EQ(r.window.width, 1080);
    EXPECT_EQ(r.window.height, 1920);
}

TEST(Settings, SavingOverABrokenFileKeepsItAside) {
    TempDir dir;
    // The doubled comma makes the whole text invalid, so even "sound": false does not count.
    const std::string broken = "{\"sound\": false,,}";
    dir.Write("settings.json", broken);
    SettingsLoad load = LoadSettings(dir.path());
    ASSERT_TRUE(load.notice);

    // load.settings holds the defaults here, so what gets saved is the defaults with music
    // switched off.
    load.settings.music = false; // an in-game switch
    const SettingsSave saved = SaveSettings(dir.path(), load.settings);
    EXPECT_TRUE(saved.saved);
    // A save can succeed and still carry a notice; the caller has to show it even when saved is
    // true.
    ASSERT_TRUE(saved.notice);
    EXPECT_NE(saved.notice->find("settings.json.broken"), std::string::npos) << *saved.notice;
    // The player's broken text must remain recoverable byte for byte after a good file takes its
    // name.
    EXPECT_EQ(dir.Read("settings.json.broken"), broken);
    const SettingsLoad back = LoadSettings(dir.path());
    EXPECT_FALSE(back.notice);
    EXPECT_FALSE(back.settings.music);
}

TEST(Settings, AFolderThatCannotHoldTheFileIsReportedAndTheDefaultsAreUsed) {
    TempDir dir;
    // A regular file stands where a folder is needed, so no settings file can be created or opened
    // beneath it.
    dir.Write("occupied", "a file where the data folder should be");
    const SettingsLoad load = LoadSettings(dir.path() / "occupied");
    EXPECT_FALSE(load.created);
    ASSERT_TRUE(load.notice);
    EXPECT_TRUE(load.settings.sound);
    // The save must fail through its result, with a notice, and not by throwing.
    const SettingsSave saved = SaveSettings(dir.path() / "occupied", Settings{});
    EXPECT_FALSE(saved.saved);
    EXPECT_TRUE(saved.notice);
}

} // namespace
} // namespace sinkhole

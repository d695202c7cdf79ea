// The shipped level interface turns a won level's score into coins: the win panel's binding hands
// the player's score, read at that moment, to the wallet. No round-controller code is involved.
#include <gtest/gtest.h>

#include "economy/economy.h"
#include "economy/score_manager.h"
#include "economy_world.h"
#include "finales/finales.h"
#include "platform/input/input.h"
#include "platform/scene/scene.h"
#include "platform/tween/tween.h"
#include "platform/ui/components.h"
#include "platform/ui/ui.h"
#include "player/player.h"
#include "player/player_scaler.h"
#include "presentation/presentation.h"
#include "source_paths.h"

namespace sinkhole::test {
namespace {

struct ShippedCanvas : EconomyWorld {
    TypeRegistry types;
    std::unique_ptr<Content> content;
    GameObject* canvas = nullptr;
    PlayerScaler* scaler = nullptr;

    explicit ShippedCanvas(float storedCoins) {
        InstallInput(world);
        InstallUi(world);
        InstallTweens(world);
        RegisterInputTypes(types);
        RegisterUiTypes(types);
        RegisterTweenTypes(types);
        RegisterPlayerTypes(types);
        RegisterPresentationTypes(types);
        RegisterEconomyTypes(types);
        RegisterFinalesTypes(types); // the lose panel says why a level was lost
        auto opened = Content::Open(std::string(SINKHOLE_TEST_FIXTURES) + "/../../levels", types);
        content = std::move(opened).value();
        store->SetFloat("Coins", storedCoins);
        // The player's growth as the player prefab carries it; only its score matters here.
        scaler = &world.CreateObject("Player").AddComponent<PlayerScaler>();
        scaler->SetEnabled(false);
        canvas = content->Instantiate(world, "prefabs/level_canvas.json", nullptr, Vec3(0), Quat(1, 0, 0, 0));
        Frames(1);
    }
    GameObject& Child(const char* name) { return canvas->transform().Find(name)->gameObject(); }
};

TEST(WinPanelCoins, AWonLevelsScoreBecomesCoinsWhenTheWinPanelShows) {
    ShippedCanvas w(10.5f);
    ASSERT_TRUE(w.canvas);
    w.scaler->TotalScore = 91.5f;
    w.RunFor(1);
    EXPECT_FLOAT_EQ(w.store->GetFloat("Coins"), 10.5f); // nothing before the win

    w.Child("Win_Panel").SetActive(true);
    w.RunFor(1);
    EXPECT_FLOAT_EQ(w.store->GetFloat("Coins"), 10.5f + 91.5f / 3);
    const Transform& scoring = *w.Child("Win_Panel").transform().Find("ScoringPanel");
    EXPECT_TRUE(scoring.gameObject().activeInHierarchy());
    EXPECT_EQ(scoring.Find("Earned")->gameObject().GetComponent<Text>()->text,
              "+31"); // the shown total goes from 10 to 41
    EXPECT_EQ(w.world.faultCount(), 0);
}

} // namespace
} // namespace sinkhole::test

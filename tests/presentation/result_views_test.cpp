// The result screens: the win panel's parts pop in one after another in game time; the lose panel's
// title drops in at once and its button slides in after 1.2 s of real time.
#include <gtest/gtest.h>

#include "platform/tween/tween.h"
#include "platform/ui/components.h"
#include "presentation/level_complete_view.h"
#include "presentation/level_fail_view.h"
#include "support/test_world.h"

namespace sinkhole::test {
namespace {

constexpr double kFrameSlack = 0.04;

struct PanelWorld : TestWorld {
    PanelWorld() { InstallTweens(world); }
    /// An inactive part of `panel` with a layout element resting at `at` and its own scale.
    Transform& Part(GameObject& panel, const char* name, Vec2 at = Vec2(0)) {
        GameObject& o = world.CreateObject(name, &panel.transform());
        o.transform().SetLocalScale(Vec3(1.5f));
        o.AddComponent<UIRect>().anchoredPosition = at;
        o.SetActive(false);
        return o.transform();
    }
    /// An inactive win panel with its view and the view's three parts.
    LevelCompleteView& WinPanel() {
        GameObject& panel = world.CreateObject("Win_Panel");
        panel.SetActive(false);
        LevelCompleteView& view = panel.AddComponent<LevelCompleteView>();
        view.titleParent = Ref<Transform>(&Part(panel, "Title"));
        view.emoji = Ref<Transform>(&Part(panel, "Emoji"));
        view.button = Ref<Transform>(&Part(panel, "Button"));
        return view;
    }
    void RunUntil(double start, double seconds) {
        while (world.time.unscaledTime < start + seconds)
            Frames(1);
    }
};

TEST(LevelCompleteView, PopsTheTitleTheEmojiAndTheButtonInGameTime) {
    for (const float scale : {1.0f, 0.5f}) {
        SCOPED_TRACE(scale);
        PanelWorld w;
        LevelCompleteView& view = w.WinPanel();
        GameObject& panel = view.gameObject();
        w.world.time.timeScale = scale;
        const double start = w.world.time.unscaledTime;
        panel.SetActive(true);

        EXPECT_TRUE(view.titleParent->gameObject().activeSelf());
        EXPECT_EQ(view.titleParent->localScale(), Vec3(0)); // the pop starts from nothing
        const double stretch = 1 / scale;
        w.RunUntil(start, 0.55 * stretch - kFrameSlack);
        EXPECT_FALSE(view.emoji->gameObject().activeSelf());
        EXPECT_EQ(view.titleParent->localScale(), Vec3(1.5f)); // back to its own scale
        w.RunUntil(start, 0.55 * stretch + kFrameSlack);
        EXPECT_TRUE(view.emoji->gameObject().activeSelf());
        w.RunUntil(start, 1.1 * stretch - kFrameSlack);
        EXPECT_FALSE(view.button->gameObject().activeSelf());
        w.RunUntil(start, 1.1 * stretch + kFrameSlack);
        EXPECT_TRUE(view.button->gameObject().activeSelf());
        w.RunUntil(start, 1.7 * stretch);
        EXPECT_EQ(view.button->localScale(), Vec3(1.5f));
        EXPECT_EQ(w.world.faultCount(), 0);
    }
}

TEST(LevelCompleteView, HidingThePanelStopsThePops) {
    PanelWorld w;
    LevelCompleteView& view = w.WinPanel();
    GameObject& panel = view.gameObject();
    panel.SetActive(true);
    w.RunFor(0.3);
    panel.SetActive(false);
    w.RunFor(1.5);
    EXPECT_FALSE(view.emoji->gameObject().activeSelf());
    EXPECT_FALSE(view.button->gameObject().activeSelf());
}

TEST(LevelFailView, DropsTheTitleAndSlidesTheButtonInAfterOnePointTwoRealSeconds) {
    for (const float scale : {1.0f, 0.5f}) {
        SCOPED_TRACE(scale);
        PanelWorld w;
        GameObject& panel = w.world.CreateObject("Lose_Panel");
        panel.SetActive(false);
        LevelFailView& view = panel.AddComponent<LevelFailView>();
        view.titleParent = Ref<Transform>(&w.Part(panel, "Title", Vec2(0, 200)));
        view.button = Ref<Transform>(&w.Part(panel, "Button", Vec2(10, -300)));
        UIRect& title = *view.titleParent->gameObject().GetComponent<UIRect>();
        UIRect& button = *view.button->gameObject().GetComponent<UIRect>();
        w.world.time.timeScale = scale;
        const double start = w.world.time.unscaledTime;
        panel.SetActive(true);

        EXPECT_TRUE(view.titleParent->gameObject().activeSelf());
        EXPECT_FLOAT_EQ(title.anchoredPosition.y, 350); // from above, at once
        while (!view.button->gameObject().activeSelf() && w.world.time.unscaledTime < start + 3)
            w.Frames(1);
        EXPECT_NEAR(w.world.time.unscaledTime - start, 1.2, kFrameSlack); // real time, whatever the scale
        EXPECT_FLOAT_EQ(button.anchoredPosition.x, -652);                 // from the left, at once
        EXPECT_FLOAT_EQ(button.anchoredPosition.y, -300);
        // The slide takes 1 s of game time: longer at a slowed scale.
        w.RunUntil(start, 1.2 + 0.9 / scale);
        EXPECT_GT(std::fabs(button.anchoredPosition.x - 10), 0.01f);
        w.RunUntil(start, 1.2 + 1.05 / scale);
        EXPECT_FLOAT_EQ(button.anchoredPosition.x, 10);
        EXPECT_FLOAT_EQ(title.anchoredPosition.y, 200);
        EXPECT_EQ(w.world.faultCount(), 0);
    }
}

} // namespace
} // namespace sinkhole::test

// No two interface elements overlap on any screen of a shipped level: each level is played in process
// untouched for a while (waiting for the first tap, with the offers), by the collecting autopilot
// (running, the finale, the win panel) and by the avoiding one (the lose panel), at the reference
// screen's aspect in two sizes, and the laid-out rectangles of the visible elements are compared every
// few frames and on every frame of a result panel.
//
// Layers that belong together are told apart by structure alone: an element is not compared with its
// ancestors or descendants (a label inside its button, a fill inside its bar, a panel's parts inside the
// panel), and an element without a layout rectangle of its own fills its parent and is part of it when
// the parent is itself a visible element (a bar's fill and label). An element that covers the whole
// screen (a flash of colour over everything) is a wash, not a place on the screen: everything lies under it.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>

#include "app_fixture.h"
#include "flow/hole_manager.h"
#include "platform/ui/ui.h"
#include "player/player_movement.h"
#include "source_paths.h"

using namespace sinkhole;

namespace {

const std::filesystem::path kShippedLevels = std::filesystem::path(SINKHOLE_TEST_FIXTURES) / "../../levels";
constexpr int kCheckEveryFrames = 3;
constexpr double kPanelWatchSeconds = 2.5; // unscaled: the panel's parts have all popped in by then
constexpr double kWaitingSeconds = 2;

bool Visible(const UiElement& e) {
    const ScreenRect& r = e.rect;
    if (!(r.max.x > r.min.x && r.max.y > r.min.y)) return false;
    const bool image = e.image && e.image->enabled() && e.image->color.a > 0.01f && e.image->fillAmount > 0;
    const bool text = e.text && e.text->enabled() && !e.text->text.empty() && e.text->color.a > 0.01f;
    return image || text;
}

bool Overlap(const ScreenRect& a, const ScreenRect& b) {
    constexpr float kTouch = 0.5f; // pixels: rectangles that only share an edge do not overlap
    return a.min.x + kTouch < b.max.x && b.min.x + kTouch < a.max.x && a.min.y + kTouch < b.max.y &&
           b.min.y + kTouch < a.max.y;
}

bool IsAncestor(const GameObject& maybeAncestor, const GameObject& of) {
    for (const Transform* t = of.transform().parent(); t; t = t->parent())
        if (&t->gameObject() == &maybeAncestor) return true;
    return false;
}

std::string PathOf(const GameObject& o) {
    std::string path = o.name();
    for (const Transform* t = o.transform().parent(); t; t = t->parent())
        path = t->gameObject().name() + "/" + path;
    return path;
}

std::string Moment() {
    const HoleManager& round = *HoleManager::Instance;
    if (round.Win_Panel && round.Win_Panel->activeInHierarchy()) return "win";
    if (round.Lose_Panel && round.Lose_Panel->activeInHierarchy()) return "lose";
    if (!round.Roundstarted) return "waiting";
    const PlayerMovement* runner = PlayerMovement::Instance.get();
    return runner && runner->isFinish ? "finale" : "running";
}

struct Findings {
    std::set<std::string> moments;
    std::map<std::string, std::string> overlaps; ///< "moment: a x b" -> where, the first time
};

/// The overlaps of the visible elements as laid out now.
void CheckLayout(const Ui& ui, int width, int height, const std::string& moment, double t, Findings& out) {
    ui.Layout();
    std::vector<const UiElement*> shown;
    std::map<const GameObject*, const UiElement*> byObject;
    for (const UiElement& e : ui.elements()) {
        if (!Visible(e)) continue;
        const bool wash = e.rect.min.x <= 0 && e.rect.min.y <= 0 && e.rect.max.x >= float(width) &&
                          e.rect.max.y >= float(height);
        if (wash) continue;
        byObject[e.object] = &e;
    }
    // A visible element without a rectangle of its own, inside a visible parent, is a layer of it.
    for (const auto& [object, e] : byObject) {
        const Transform* parent = object->transform().parent();
        if (!e->layout && parent && byObject.count(&parent->gameObject())) continue;
        shown.push_back(e);
    }
    for (size_t i = 0; i < shown.size(); ++i) {
        for (size_t j = i + 1; j < shown.size(); ++j) {
            const UiElement& a = *shown[i];
            const UiElement& b = *shown[j];
            if (IsAncestor(*a.object, *b.object) || IsAncestor(*b.object, *a.object)) continue;
            if (!Overlap(a.rect, b.rect)) continue;
            std::string pa = PathOf(*a.object), pb = PathOf(*b.object);
            if (pb < pa) std::swap(pa, pb);
            std::ostringstream where;
            where << "at " << t << " s: (" << a.rect.min.x << "," << a.rect.min.y << ")-(" << a.rect.max.x
                  << "," << a.rect.max.y << ") and (" << b.rect.min.x << "," << b.rect.min.y << ")-("
                  << b.rect.max.x << "," << b.rect.max.y << ")";
            out.overlaps.emplace(moment + ": " + pa + " x " + pb, where.str());
        }
    }
    out.moments.insert(moment);
}

/// `pilot` empty: nobody plays, and the level waits for its first tap.
Findings Play(int scene, const std::string& pilot, int width, int height,
              const std::filesystem::path& levels = kShippedLevels) {
    test::TempFolder tmp{"interface-layout"};
    app::RunOptions o = test::RunIn(levels, tmp / "data");
    o.scene = scene;
    if (!pilot.empty()) o.autopilot = pilot;
    o.width = width;
    o.height = height;
    o.seconds = pilot.empty() ? kWaitingSeconds : 150;
    std::ostringstream err;
    Findings found;
    auto started = app::Run::Start(o, err);
    if (!started) {
        ADD_FAILURE() << err.str();
        return found;
    }
    const std::unique_ptr<app::Run> run = std::move(started).value();
    const Ui& ui = run->world().Get<Ui>();
    std::optional<double> panelSince;
    while (run->Step() && run->watch().loadsSeen() == 1) {
        const double t = run->world().time.unscaledTime;
        const std::string moment = Moment();
        const bool panel = moment == "win" || moment == "lose";
        if (panel && !panelSince) panelSince = t;
        if (panel || run->world().time.frameCount % kCheckEveryFrames == 0)
            CheckLayout(ui, width, height, moment, t, found);
        if (panelSince && t > *panelSince + kPanelWatchSeconds) break;
    }
    return found;
}

class InterfaceLayout : public ::testing::TestWithParam<int> {};

TEST_P(InterfaceLayout, NoTwoVisibleElementsOverlapOnAnyScreen) {
    struct Size {
        int width, height;
    };
    for (const Size size : {Size{540, 960}, Size{1080, 1920}}) {
        const std::map<std::string, std::set<std::string>> pilots = {
            {"", {"waiting"}}, {"collect", {"running", "finale", "win"}}, {"avoid", {"running", "lose"}}};
        for (const auto& [pilot, expected] : pilots) {
            SCOPED_TRACE((pilot.empty() ? "nobody" : pilot) + " at " + std::to_string(size.width) + "x" +
                         std::to_string(size.height));
            const Findings f = Play(GetParam(), pilot, size.width, size.height);
            for (const std::string& m : expected)
                EXPECT_TRUE(f.moments.count(m)) << "never looked at the screen while " << m;
            for (const auto& [pair, where] : f.overlaps)
                ADD_FAILURE() << pair << " overlap, first " << where;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryShippedLevel, InterfaceLayout, ::testing::Range(1, 9));

// A duel lost for want of batteries (no shipped level is lost that way by a bot): its lose panel comes
// up over the fight screen, which gives way to it.
TEST(InterfaceLayout, ALostDuelsLosePanelShowsAlone) {
    constexpr int kFourThings = 2; // the finale fixture's scene one battery short of its five sockets
    const Findings f =
        Play(kFourThings, "collect", 540, 960, std::filesystem::path(SINKHOLE_TEST_FIXTURES) / "finale");
    EXPECT_TRUE(f.moments.count("finale"));
    EXPECT_TRUE(f.moments.count("lose"));
    for (const auto& [pair, where] : f.overlaps)
        ADD_FAILURE() << pair << " overlap, first " << where;
}

} // namespace

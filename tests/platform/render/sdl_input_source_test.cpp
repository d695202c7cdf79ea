/*
 * Feeds hand-made SDL events into SdlInputSource and reads the outcome through Input, the way a
 * game would. Handle only collects what happened; the state becomes visible at the next
 * BeginFrame, so each test alternates Feed and Frame. The tests cover the conversion from SDL's
 * top-left coordinates to a bottom-left origin, the numbering of fingers, key names and repeats,
 * and the release of everything held when focus is lost.
 */
#include <gtest/gtest.h>

#include "platform/input/input.h"
#include "platform/input/sdl_input_source.h"

using namespace sinkhole;

namespace {
constexpr int kW = 540, kH = 960;

// Motion and button events use different members of SDL's event union, so the fields to fill
// depend on the type.
SDL_Event Mouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x;
        e.motion.y = y;
        e.motion.which = which;
    } else {
        e.button.x = x;
        e.button.y = y;
        e.button.button = button;
        e.button.which = which;
    }
    return e;
}
// SDL gives finger positions as fractions of the window from 0 to 1, with y growing downwards,
// unlike the whole pixels of mouse events.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}
SDL_Event Key(Uint32 type, SDL_Keycode sym, int repeat = 0) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    e.key.repeat = static_cast<Uint8>(repeat);
    return e;
}

// An Input joined to one SDL source. The source is kept as a shared pointer so that tests can send
// it events after Input has it too.
struct Rig {
    Input input;
    std::shared_ptr<SdlInputSource> sdl = std::make_shared<SdlInputSource>();
    double now = 0;
    Rig() {
        input.SetScreenSize(kW, kH);
        input.AddSource(sdl);
    }
    void Feed(std::initializer_list<SDL_Event> events) {
        // Handle must accept every event fed here, including those it then ignores, such as a
        // mouse echo or an unknown finger.
        for (const SDL_Event& e : events)
            EXPECT_TRUE(sdl->Handle(e, kW, kH));
    }
    void Frame() { input.BeginFrame(now += 1.0 / 60); }
};
} // namespace

TEST(SdlInputSource, TheMouseDrivesThePointerWithTheOriginAtTheBottomLeft) {
    Rig r;
    r.Feed({Mouse(SDL_MOUSEBUTTONDOWN, 100, 60)});
    r.Frame();
    EXPECT_TRUE(r.input.GetMouseButtonDown(0));
    // 60 pixels below the top of a 960-pixel window is 900 above the bottom.
    EXPECT_EQ(r.input.mousePosition(), Vec2(100, kH - 60));
    r.Feed({Mouse(SDL_MOUSEMOTION, 110, 50), Mouse(SDL_MOUSEBUTTONUP, 110, 50)});
    r.Frame();
    EXPECT_TRUE(r.input.GetMouseButtonUp(0));
    EXPECT_EQ(r.input.mousePosition(), Vec2(110, kH - 50));
    // SDL's right button becomes index 1. The extra side button is sent along to show that it
    // isn't taken for the left one.
    r.Feed({Mouse(SDL_MOUSEBUTTONDOWN, 5, 5, SDL_BUTTON_RIGHT),
            Mouse(SDL_MOUSEBUTTONDOWN, 5, 5, SDL_BUTTON_X1)});
    r.Frame();
    EXPECT_TRUE(r.input.GetMouseButtonDown(1));
    EXPECT_FALSE(r.input.GetMouseButton(0));
}

TEST(SdlInputSource, FingersBecomeTouchesWithSmallIdsAndTheirMouseEchoesAreIgnored) {
    Rig r;
    // The first id doesn't fit in 32 bits, so it can't serve as a touch id directly. Fingers get
    // the lowest free small number instead.
    const SDL_FingerID big = 0x7f00'0000'0000'0001, other = 42;
    r.Feed({Finger(SDL_FINGERDOWN, big, 0.5f, 0.25f),
            Mouse(SDL_MOUSEBUTTONDOWN, 270, 240, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID)});
    r.Frame();
    ASSERT_EQ(r.input.touchCount(), 1);
    EXPECT_EQ(r.input.GetTouch(0).fingerId, 0);
    // x is 0.5 * 540 = 270 and y is (1 - 0.25) * 960 = 720.
    EXPECT_EQ(r.input.GetTouch(0).position, Vec2(270, 720));
    EXPECT_EQ(r.input.GetTouch(0).phase, TouchPhase::Began);
    EXPECT_TRUE(r.input.GetMouseButtonDown(0)) << "the first finger drives the mouse, once";

    r.Feed({Finger(SDL_FINGERDOWN, other, 0.1f, 0.9f), Finger(SDL_FINGERMOTION, big, 0.6f, 0.25f)});
    r.Frame();
    ASSERT_NE(r.input.FindTouch(1), nullptr);
    // The finger moved from 0.5 to 0.6 of the width: 0.1 * 540 = 54 pixels.
    EXPECT_EQ(r.input.FindTouch(0)->deltaPosition, Vec2(54, 0));
    r.Feed({Finger(SDL_FINGERUP, big, 0.6f, 0.25f)});
    r.Frame();
    // A lifted finger stays listed for one frame as Ended, so its number becomes free only after
    // that.
    EXPECT_EQ(r.input.FindTouch(0)->phase, TouchPhase::Ended);
    // The freed number goes to the next finger; a finger never seen down is ignored.
    r.Feed({Finger(SDL_FINGERMOTION, 7, 0.3f, 0.3f), Finger(SDL_FINGERDOWN, 99, 0.3f, 0.3f)});
    r.Frame();
    ASSERT_NE(r.input.FindTouch(0), nullptr);
    EXPECT_EQ(r.input.FindTouch(0)->phase, TouchPhase::Began);
    // The two are finger 42, still held as number 1, and finger 99, now number 0. Finger 7 moved
    // without ever going down and adds nothing.
    EXPECT_EQ(r.input.touchCount(), 2);
}

TEST(SdlInputSource, KeysGoByTheirSdlNamesWithoutRepeats) {
    Rig r;
    r.Feed({Key(SDL_KEYDOWN, SDLK_m), Key(SDL_KEYDOWN, SDLK_F11), Key(SDL_KEYDOWN, SDLK_SPACE)});
    r.Frame();
    EXPECT_TRUE(r.input.GetKeyDown("M"));
    EXPECT_TRUE(r.input.GetKeyDown("F11"));
    EXPECT_TRUE(r.input.GetKeyDown("Space"));
    // SDL marks the key-downs of a held key as repeats. They must not count as a new press, but
    // the key still reads as held.
    r.Feed({Key(SDL_KEYDOWN, SDLK_m, 1)});
    r.Frame();
    EXPECT_TRUE(r.input.GetKey("M"));
    EXPECT_FALSE(r.input.GetKeyDown("M")) << "a held key's repeats are not presses";
    r.Feed({Key(SDL_KEYUP, SDLK_m)});
    r.Frame();
    EXPECT_TRUE(r.input.GetKeyUp("M"));
    SDL_Event other{};
    other.type = SDL_WINDOWEVENT;
    // False tells the caller that the event was not input, leaving it free to handle window events
    // itself.
    EXPECT_FALSE(r.sdl->Handle(other, kW, kH));
}

TEST(SdlInputSource, LosingFocusReleasesWhatIsHeld) {
    Rig r;
    r.Feed({Mouse(SDL_MOUSEBUTTONDOWN, 10, 10), Finger(SDL_FINGERDOWN, 5, 0.5f, 0.5f),
            Key(SDL_KEYDOWN, SDLK_r)});
    r.Frame();
    // The releases reach Input with the next frame, so game code sees ordinary up and Ended events
    // rather than input that just vanishes.
    r.sdl->ReleaseAll();
    r.Frame();
    EXPECT_TRUE(r.input.GetMouseButtonUp(0));
    EXPECT_TRUE(r.input.GetKeyUp("R"));
    ASSERT_EQ(r.input.touchCount(), 1);
    EXPECT_EQ(r.input.GetTouch(0).phase, TouchPhase::Ended);
    r.Feed({Mouse(SDL_MOUSEBUTTONUP, 10, 10)}); // the release that arrives after focus comes back
    r.Frame();
    EXPECT_FALSE(r.input.GetMouseButtonUp(0)) << "released once, not twice";
}

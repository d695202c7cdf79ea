// What the window's events do to its pause, event by event (the window test plays Escape and a press
// for real; a virtual X server without a window manager never moves the focus).
#include <gtest/gtest.h>

#include "app/window/window_pause.h"

using sinkhole::app::FramePace;
using sinkhole::app::WindowPause;
using Verdict = WindowPause::Verdict;

namespace {

// SDL_Event is a union whose type says which member is valid, so the type and the window member
// are set together; the zeroing leaves the window id and data at 0.
SDL_Event Window(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
}
// Only the keycode is filled in. The repeat count stays 0, so each key-down here is a fresh press
// and not the auto-repeat of a held key.
SDL_Event Key(Uint32 type, SDL_Keycode key) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = key;
    return e;
}
// For events told apart by type alone: the button, finger and position stay 0.
SDL_Event Of(Uint32 type) {
    SDL_Event e{};
    e.type = type;
    return e;
}

TEST(WindowPause, FocusMinimisingEscapeAndWhatGoesOn) {
    // Each row: the events in order, the last one's verdict, and whether the game is paused after it.
    struct Row {
        const char* why;
        std::vector<SDL_Event> events;
        // Verdicts of the earlier events are overwritten in the loop below and not checked.
        Verdict last;
        bool paused;
    };
    // Each row begins unpaused and with no focus gained yet, so a row that needs either state gets
    // there through its own first events.
    const Row rows[] = {
        {"a focus lost before the window ever had it",
         {Window(SDL_WINDOWEVENT_FOCUS_LOST)},
         Verdict::Game,
         false},
        {"a focus lost after it had it",
         {Window(SDL_WINDOWEVENT_FOCUS_GAINED), Window(SDL_WINDOWEVENT_FOCUS_LOST)},
         Verdict::Game,
         true},
        {"coming back alone does not go on",
         {Window(SDL_WINDOWEVENT_FOCUS_GAINED), Window(SDL_WINDOWEVENT_FOCUS_LOST),
          Window(SDL_WINDOWEVENT_FOCUS_GAINED)},
         Verdict::Game,
         true},
        {"minimised", {Window(SDL_WINDOWEVENT_MINIMIZED)}, Verdict::Game, true},
        {"Escape", {Key(SDL_KEYDOWN, SDLK_ESCAPE)}, Verdict::Kept, true},
        {"its release is the pause's too",
         {Key(SDL_KEYDOWN, SDLK_ESCAPE), Key(SDL_KEYUP, SDLK_ESCAPE)},
         Verdict::Kept,
         true},
        {"a second Escape quits",
         {Key(SDL_KEYDOWN, SDLK_ESCAPE), Key(SDL_KEYUP, SDLK_ESCAPE), Key(SDL_KEYDOWN, SDLK_ESCAPE)},
         Verdict::Quit,
         true},
        {"a press goes on and is kept",
         {Key(SDL_KEYDOWN, SDLK_ESCAPE), Of(SDL_MOUSEBUTTONDOWN)},
         Verdict::Kept,
         false},
        {"a finger goes on", {Window(SDL_WINDOWEVENT_MINIMIZED), Of(SDL_FINGERDOWN)}, Verdict::Kept, false},
        {"a key goes on",
         {Key(SDL_KEYDOWN, SDLK_ESCAPE), Key(SDL_KEYDOWN, SDLK_SPACE)},
         Verdict::Kept,
         false},
        {"a move while paused is kept",
         {Key(SDL_KEYDOWN, SDLK_ESCAPE), Of(SDL_MOUSEMOTION)},
         Verdict::Kept,
         true},
        {"unpaused, a press is the game's", {Of(SDL_MOUSEBUTTONDOWN)}, Verdict::Game, false},
        {"unpaused, a key is the game's", {Key(SDL_KEYDOWN, SDLK_r)}, Verdict::Game, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        // A new object per row: a pause or a gained focus left from one row would change the next
        // one's verdict.
        WindowPause pause;
        Verdict v = Verdict::Game;
        for (const SDL_Event& e : r.events)
            v = pause.Handle(e);
        EXPECT_EQ(v, r.last);
        EXPECT_EQ(pause.paused(), r.paused);
    }
}

TEST(WindowPause, ThePausedPictureIsDrawnOnceAndAgainWhenExposed) {
    WindowPause pause;
    // Pausing asks for one picture. TakeRedraw clears the request as it reports it, so the second
    // call gives false and the order of these calls matters.
    pause.Handle(Key(SDL_KEYDOWN, SDLK_ESCAPE));
    EXPECT_TRUE(pause.TakeRedraw());
    EXPECT_FALSE(pause.TakeRedraw());
    // An event kept by the pause asks for no new picture; an exposed window does.
    pause.Handle(Of(SDL_MOUSEMOTION));
    EXPECT_FALSE(pause.TakeRedraw());
    pause.Handle(Window(SDL_WINDOWEVENT_EXPOSED));
    EXPECT_TRUE(pause.TakeRedraw());
}

TEST(FramePace, VsyncPacesToTheDisplayElseToTheTarget) {
    // Without vsync the display's 144 is ignored and the argument, the target rate, decides: 120
    // gives 1/120 s.
    EXPECT_NEAR((FramePace{false, 144}.FrameSeconds(120)), 1.0 / 120, 1e-9);
    EXPECT_NEAR((FramePace{false, 60}.FrameSeconds(0)), 1.0 / 60, 1e-9) << "no target: 60";
    // With vsync the target of 60 is ignored and the frame is a tenth shorter than the display's:
    // 0.9 / 144 is 6.25 ms against 6.94 ms.
    EXPECT_NEAR((FramePace{true, 144}.FrameSeconds(60)), 0.9 / 144, 1e-9) << "vsync: the display's rate";
    // A display rate of 0 cannot be divided by; the frame is then paced from 60, 0.9 / 60 = 15 ms.
    EXPECT_NEAR((FramePace{true, 0}.FrameSeconds(60)), 0.9 / 60, 1e-9);
}

} // namespace

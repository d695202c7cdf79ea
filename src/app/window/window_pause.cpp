/*
 * Decides for each event whether the game sees it, the pause swallows it or the player quits.
 * Losing focus, hiding the window or Esc pauses; a fresh key or press resumes. A separate redraw
 * flag lets the card be drawn once and not every frame.
 */
#include "app/window/window_pause.h"

namespace sinkhole::app {

WindowPause::Verdict WindowPause::Handle(const SDL_Event& e) {
    switch (e.type) {
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            focusedOnce_ = true;
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            // A window that opens without focus keeps playing until it has had focus once.
            if (focusedOnce_) Pause();
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN: // a browser tab put in the background
            Pause();
            break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
            redraw_ = paused_;
            break;
        default:
            break;
        }
        return Verdict::Game;
    case SDL_KEYDOWN:
        if (e.key.keysym.sym == SDLK_ESCAPE) {
            // Without this, holding Esc would pause and then quit on its first repeat.
            if (e.key.repeat) return Verdict::Kept;
#ifndef __EMSCRIPTEN__
            if (paused_) return Verdict::Quit;
#else
            if (paused_) return Verdict::Kept; // a page does not close its own tab
#endif
            Pause();
            return Verdict::Kept;
        }
        if (!paused_) return Verdict::Game;
        // A key still held from before the pause does not end it. The press that resumes is kept
        // from the game.
        if (!e.key.repeat) paused_ = false;
        return Verdict::Kept;
    case SDL_KEYUP:
        return e.key.keysym.sym == SDLK_ESCAPE || paused_ ? Verdict::Kept : Verdict::Game;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_FINGERDOWN:
        if (!paused_) return Verdict::Game;
        paused_ = false;
        return Verdict::Kept;
    default:
        // Moves and releases while paused belong to no press the game saw.
        return paused_ ? Verdict::Kept : Verdict::Game;
    }
}

void WindowPause::Pause() {
    // Pausing again while paused asks for no new drawing but keeps one still due.
    redraw_ = redraw_ || !paused_;
    paused_ = true;
}

bool WindowPause::TakeRedraw() {
    const bool due = redraw_;
    redraw_ = false;
    return due;
}

const std::vector<std::string>& WindowPause::CardLines() {
#ifndef __EMSCRIPTEN__
    static const std::vector<std::string> lines = {"PAUSED", "TAP OR PRESS A KEY TO GO ON",
                                                   "ESC AGAIN TO QUIT"};
#else
    static const std::vector<std::string> lines = {"PAUSED", "TAP OR PRESS A KEY TO GO ON"};
#endif
    return lines;
}

double FramePace::FrameSeconds(int targetFrameRate) const {
    // At 60 Hz this gives 15 ms of the 16.7 ms period, leaving the rest to the wait for vsync.
    if (vsync) return 0.9 / (refreshHz > 0 ? refreshHz : 60);
    return 1.0 / (targetFrameRate > 0 ? targetFrameRate : 60);
}

void WaitForEvent(std::chrono::milliseconds timeout) {
    // With a null pointer SDL leaves the event in the queue for the next poll.
    SDL_WaitEventTimeout(nullptr, static_cast<int>(timeout.count()));
}

} // namespace sinkhole::app

// Translating SDL's events into the input module's feeding calls.
#include "platform/input/sdl_input_source.h"

#include <SDL2/SDL_keyboard.h>
#include <SDL2/SDL_mouse.h>
#include <SDL2/SDL_touch.h>

#include <algorithm>

namespace sinkhole {

namespace {
// The result indexes buttonHeld_ and travels as the code of a pending event. Buttons outside the
// three cases give -1, which Handle swallows before it can be used as an index.
int ButtonOf(Uint8 sdlButton) {
    switch (sdlButton) {
    case SDL_BUTTON_LEFT:
        return 0;
    case SDL_BUTTON_RIGHT:
        return 1;
    case SDL_BUTTON_MIDDLE:
        return 2;
    default:
        return -1;
    }
}
} // namespace

// Nothing reaches the input module here. Events wait in arrival order until Poll replays them.
void SdlInputSource::Push(Kind kind, int code, Vec2 position) {
    pending_.push_back({kind, code, position});
}

// Finds the small number of an SDL finger, or claims one when `assign` is set. With fingers 0 and
// 1 down, lifting 0 frees that slot, so the next new finger becomes 0 while the other stays 1. The
// used flag has to be tested with the id, because a freed slot keeps its old id.
int SdlInputSource::FingerNumber(SDL_FingerID id, bool assign) {
    for (size_t i = 0; i < fingers_.size(); ++i)
        if (fingerUsed_[i] && fingers_[i] == id) return static_cast<int>(i);
    if (!assign) return -1;
    for (size_t i = 0; i < fingers_.size(); ++i)
        if (!fingerUsed_[i]) {
            fingers_[i] = id;
            fingerUsed_[i] = true;
            return static_cast<int>(i);
        }
    // The three vectors grow together, so that one finger number indexes them all.
    fingers_.push_back(id);
    fingerUsed_.push_back(true);
    fingerAt_.emplace_back(0);
    return static_cast<int>(fingers_.size() - 1);
}

bool SdlInputSource::Handle(const SDL_Event& e, int width, int height) {
    const auto w = static_cast<float>(width), h = static_cast<float>(height);
    switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        if (e.button.which == SDL_TOUCH_MOUSEID) return true;
        const int b = ButtonOf(e.button.button);
        if (b < 0) return true;
        // SDL counts y down from the top: in a window 720 high, y 700 becomes 20.
        mouseAt_ = Vec2(static_cast<float>(e.button.x), h - static_cast<float>(e.button.y));
        const bool down = e.type == SDL_MOUSEBUTTONDOWN;
        // This also drops a real release that arrives after ReleaseAll has already let the button
        // go.
        if (down == buttonHeld_[b]) return true; // a repeat of what we already fed
        buttonHeld_[b] = down;
        Push(down ? Kind::Down : Kind::Up, b, mouseAt_);
        return true;
    }
    case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) return true;
        mouseAt_ = Vec2(static_cast<float>(e.motion.x), h - static_cast<float>(e.motion.y));
        Push(Kind::Move, 0, mouseAt_);
        return true;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        // SDL gives touch positions as fractions of the window, from the top left.
        const Vec2 at(e.tfinger.x * w, (1.0f - e.tfinger.y) * h);
        // Only a finger going down may claim a number, so after ReleaseAll a finger still on the
        // glass is ignored until it touches again.
        const int finger = FingerNumber(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
        if (finger < 0) return true; // motion or release of a finger we never saw go down
        // Kept for ReleaseAll, which has no event to take a position from.
        fingerAt_[static_cast<size_t>(finger)] = at;
        if (e.type == SDL_FINGERDOWN)
            Push(Kind::TouchBegan, finger, at);
        else if (e.type == SDL_FINGERMOTION)
            Push(Kind::TouchMoved, finger, at);
        else {
            Push(Kind::TouchEnded, finger, at);
            // Freed after its end is queued, so a new finger taking the same number before the
            // next Poll begins after the old one has ended.
            fingerUsed_[static_cast<size_t>(finger)] = false;
        }
        return true;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        // Without this, a key still down after ReleaseAll emptied keysHeld_ would count as pressed
        // anew at its next auto-repeat.
        if (e.key.repeat) return true;
        // The key goes by the name of its keycode, so it follows the keyboard layout, not the
        // physical position.
        const KeyId key = KeyIdOf(SDL_GetKeyName(e.key.keysym.sym));
        if (!key.IsValid()) return true;
        const auto held = std::find(keysHeld_.begin(), keysHeld_.end(), key.value);
        if (e.type == SDL_KEYDOWN) {
            if (held != keysHeld_.end()) return true;
            keysHeld_.push_back(key.value);
            Push(Kind::KeyDown, key.value);
        } else {
            // A release without a recorded press is dropped, as happens after ReleaseAll.
            if (held == keysHeld_.end()) return true;
            keysHeld_.erase(held);
            Push(Kind::KeyUp, key.value);
        }
        return true;
    }
    default:
        return false;
    }
}

// Queues the releases as if SDL had sent them, so they reach the input module at the next Poll,
// after whatever was already waiting. Clearing the held state makes Handle ignore the real
// releases if they come later.
void SdlInputSource::ReleaseAll() {
    for (int b = 0; b < Input::kMouseButtons; ++b)
        if (buttonHeld_[b]) {
            buttonHeld_[b] = false;
            Push(Kind::Up, b, mouseAt_);
        }
    for (size_t i = 0; i < fingers_.size(); ++i)
        if (fingerUsed_[i]) {
            fingerUsed_[i] = false;
            Push(Kind::TouchEnded, static_cast<int>(i), fingerAt_[i]);
        }
    for (int k : keysHeld_)
        Push(Kind::KeyUp, k);
    keysHeld_.clear();
}

void SdlInputSource::Poll(Input& input, double) {
    for (const Pending& p : pending_) {
        switch (p.kind) {
        case Kind::Down:
            input.PointerDown(p.position, p.code);
            break;
        case Kind::Move:
            input.PointerMove(p.position);
            break;
        case Kind::Up:
            input.PointerUp(p.position, p.code);
            break;
        case Kind::TouchBegan:
            input.TouchBegan(p.code, p.position);
            break;
        case Kind::TouchMoved:
            input.TouchMoved(p.code, p.position);
            break;
        case Kind::TouchEnded:
            input.TouchEnded(p.code, p.position);
            break;
        case Kind::KeyDown:
            input.KeyDown(KeyId{p.code});
            break;
        case Kind::KeyUp:
            input.KeyUp(KeyId{p.code});
            break;
        }
    }
    // Emptied so that each event is fed once.
    pending_.clear();
}

} // namespace sinkhole

#pragma once
/// The window's input: SDL mouse, touch and key events turned into the input module's raw events.
///
/// The window loop hands every SDL event to `Handle` before it runs a frame; the frame's input stage
/// then polls this source, which feeds what it gathered. Positions are flipped to the input module's
/// bottom-left origin. Touches that SDL also reports as mouse events are taken as touches only (the
/// input module lets the first finger drive the mouse itself). SDL's 64-bit finger ids become small
/// numbers (the lowest free one), as the game expects of finger ids.
#include <SDL2/SDL_events.h>

#include <cstdint>
#include <vector>

#include "platform/input/input.h"

namespace sinkhole {

class SdlInputSource : public InputSource {
public:
    /// Takes one SDL event for the next frame; `width` x `height` is the window's size in pixels.
    /// Returns true when it was an input event (mouse, touch, key), whether used or not.
    bool Handle(const SDL_Event& event, int width, int height);
    /// Releases whatever is held (the window lost focus: its releases would never arrive).
    void ReleaseAll();
    void Poll(Input& input, double now) override;

private:
    enum class Kind : uint8_t { Down, Move, Up, TouchBegan, TouchMoved, TouchEnded, KeyDown, KeyUp };
    struct Pending {
        Kind kind;
        int code; ///< button, finger number or key id
        Vec2 position;
    };
    int FingerNumber(SDL_FingerID id, bool assign);
    void Push(Kind kind, int code, Vec2 position = Vec2(0));

    std::vector<Pending> pending_;
    std::vector<SDL_FingerID> fingers_; ///< index = the finger number; 0 when free
    std::vector<bool> fingerUsed_;
    std::vector<Vec2> fingerAt_;
    bool buttonHeld_[Input::kMouseButtons] = {};
    std::vector<int> keysHeld_;
    Vec2 mouseAt_{0};
};

} // namespace sinkhole

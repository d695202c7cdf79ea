#include <SDL2/SDL_keyboard.h>
#include <SDL2/SDL_scancode.h>
#include <string>

#include "platform/input/input.h"

namespace sinkhole {

static_assert(Input::kKeyCount == SDL_NUM_SCANCODES, "the key table mirrors SDL's scancodes");

// Keys are identified by SDL's scancode of their name: the name table is a pure lookup that needs no
// initialised SDL, so headless runs and scripts resolve the same names as the window does.
KeyId KeyIdOf(std::string_view name) {
    if (name.empty()) return {};
    const std::string text(name);
    const SDL_Scancode code = SDL_GetScancodeFromName(text.c_str());
    return KeyId{static_cast<int>(code)};
}

std::string_view KeyName(KeyId key) {
    if (key.value <= 0 || key.value >= SDL_NUM_SCANCODES) return {};
    return SDL_GetScancodeName(static_cast<SDL_Scancode>(key.value));
}

} // namespace sinkhole

// The web build's stb: the desktop links Debian's libstb, which has these compiled; emscripten has no
// such library, so the two headers the renderer uses are compiled here (only in the web build).
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_image_write.h>
#include <stb/stb_truetype.h>

# The web build (emscripten): the libraries that find_package gives a native build, as imported targets
# of the prefix scripts/build-web-deps fills (Debian's sources built with emcc), and the compile and link
# options every web target shares. Included by the top-level CMakeLists.txt when EMSCRIPTEN is set.
set(SINKHOLE_WEB_DEPS "$ENV{SINKHOLE_WEB_DEPS}" CACHE PATH "the prefix of scripts/build-web-deps")
if(NOT SINKHOLE_WEB_DEPS OR NOT EXISTS "${SINKHOLE_WEB_DEPS}/.stamp-bullet")
    message(FATAL_ERROR "SINKHOLE_WEB_DEPS ('${SINKHOLE_WEB_DEPS}') is not a built prefix: run "
                        "scripts/build-web-deps and pass its last line (make web does both)")
endif()
set(SINKHOLE_WEB_OUTPUT_DIR "${PROJECT_SOURCE_DIR}/build/web" CACHE PATH "where make web puts the page and runner")
set(_deps "${SINKHOLE_WEB_DEPS}")

# Header-only libraries: the prefix's include/ links to Debian's folders (glm, nlohmann, CLI, stb), so
# emcc sees them and not the rest of /usr/include.
foreach(name IN ITEMS glm::glm nlohmann_json::nlohmann_json CLI11::CLI11)
    add_library(${name} INTERFACE IMPORTED)
    set_target_properties(${name} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${_deps}/include")
endforeach()

add_library(SQLite::SQLite3 STATIC IMPORTED)
set_target_properties(SQLite::SQLite3 PROPERTIES IMPORTED_LOCATION "${_deps}/lib/libsqlite3.a"
                      INTERFACE_INCLUDE_DIRECTORIES "${_deps}/include")

# SDL2 and SDL2_mixer as built from Debian's sources (not emscripten's own ports, which it would download).
add_library(SDL2::SDL2 STATIC IMPORTED)
set_target_properties(SDL2::SDL2 PROPERTIES IMPORTED_LOCATION "${_deps}/lib/libSDL2.a"
                      INTERFACE_INCLUDE_DIRECTORIES "${_deps}/include;${_deps}/include/SDL2")
add_library(SDL2::SDL2_mixer STATIC IMPORTED)
set_target_properties(SDL2::SDL2_mixer PROPERTIES IMPORTED_LOCATION "${_deps}/lib/libSDL2_mixer.a"
                      INTERFACE_INCLUDE_DIRECTORIES "${_deps}/include;${_deps}/include/SDL2"
                      INTERFACE_LINK_LIBRARIES SDL2::SDL2)

# Bullet as FindBullet would name it.
set(BULLET_INCLUDE_DIRS "${_deps}/include/bullet")
set(BULLET_LIBRARIES "${_deps}/lib/libBulletDynamics.a" "${_deps}/lib/libBulletCollision.a"
                     "${_deps}/lib/libLinearMath.a")

# The game's faults are C++ exceptions caught at the component boundary, so catching is on: as wasm's
# own exceptions (Debian's emscripten ships libc++ built for them, the `-except` variants), which node
# 20 and every current browser run, smaller than emscripten's JavaScript-based ones. Float contraction
# is off, as on the native x86-64 build (which has no FMA), so the arithmetic is the same.
target_compile_options(sinkhole_options INTERFACE -fwasm-exceptions -ffp-contract=off
                       -Wno-deprecated-experimental-coroutine) # clang 14 finds the TS names in std::experimental
target_link_options(sinkhole_options INTERFACE -fwasm-exceptions -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB
                    -sTOTAL_STACK=8MB)

# The page's and the runner's common output folder.
file(MAKE_DIRECTORY "${SINKHOLE_WEB_OUTPUT_DIR}")

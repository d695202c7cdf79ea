# Most of a clean build's processor time went into parsing the same standard library, glm and
# GoogleTest headers in every file. Precompiled headers hold them, each built once and reused by every
# target of its kind (see _sinkhole_pch_donor). GCC reads a precompiled header only when the macros it
# looks at match the ones it was built with; CMake adds -Winvalid-pch, and warnings are errors, so a
# mismatch fails the build rather than going back to parsing the headers silently.
#
# Every file still includes what it uses: these headers are seen by all files here, but the web build
# has none of them, so a missing include shows there.

set(SINKHOLE_PCH_COMMON
    <algorithm> <array> <chrono> <cmath> <cstdint> <cstdio> <cstdlib> <cstring> <filesystem> <fstream>
    <functional> <limits> <map> <memory> <optional> <sstream> <string> <string_view> <unordered_map>
    <utility> <variant> <vector>
    <glm/glm.hpp> <glm/gtc/quaternion.hpp> <glm/gtc/matrix_transform.hpp>)
set(SINKHOLE_PCH_TESTS ${SINKHOLE_PCH_COMMON} <gtest/gtest.h> <gmock/gmock.h>)

# The mixer's pkg-config flags define _XOPEN_SOURCE and _DEFAULT_SOURCE, which change what the
# standard headers declare: it parses them itself.
set(SINKHOLE_PCH_OWN_FLAGS sinkhole_audio_mixer)

function(_sinkhole_pch_targets dir out)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(sub IN LISTS subdirs)
        _sinkhole_pch_targets(${sub} sub_targets)
        list(APPEND targets ${sub_targets})
    endforeach()
    set(${out} ${targets} PARENT_SCOPE)
endfunction()

# The libraries whose compile flags a target's files get: those it links, and those these pass on
# (the project's own and imported ones; what a library links privately stays its own).
function(_sinkhole_pch_compile_deps target out)
    set(seen "")
    get_target_property(pending ${target} LINK_LIBRARIES)
    if(NOT pending)
        set(pending "")
    endif()
    while(pending)
        list(POP_FRONT pending current)
        if(current IN_LIST seen OR NOT TARGET ${current})
            continue()
        endif()
        list(APPEND seen ${current})
        get_target_property(passed ${current} INTERFACE_LINK_LIBRARIES)
        if(passed)
            list(FILTER passed EXCLUDE REGEX "^\\$<LINK_ONLY:")
            list(APPEND pending ${passed})
        endif()
    endwhile()
    set(${out} ${seen} PARENT_SCOPE)
endfunction()

# One precompiled header of each kind a target can be: a test (GoogleTest's headers and flags) or not,
# built against SDL (whose flags define _REENTRANT, which the standard headers look at) or not.
function(_sinkhole_pch_donor name)
    cmake_parse_arguments(D "" "" "HEADERS;LIBS" ${ARGN})
    add_library(${name} OBJECT ${CMAKE_BINARY_DIR}/sinkhole_pch_anchor.cpp)
    target_link_libraries(${name} PRIVATE sinkhole_options ${D_LIBS})
    target_precompile_headers(${name} PRIVATE ${D_HEADERS})
endfunction()

# Gives every compiled target of the project the precompiled header of its kind.
function(sinkhole_precompile_headers)
    file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/sinkhole_pch_anchor.cpp
         CONTENT "// The translation unit that builds a precompiled header.\n")
    set(sdl sinkhole_gfx_deps)
    _sinkhole_pch_donor(sinkhole_pch_game HEADERS ${SINKHOLE_PCH_COMMON} LIBS glm::glm)
    _sinkhole_pch_donor(sinkhole_pch_game_sdl HEADERS ${SINKHOLE_PCH_COMMON} LIBS glm::glm ${sdl})
    if(SINKHOLE_BUILD_TESTS)
        set(gtest GTest::gtest GTest::gmock)
        _sinkhole_pch_donor(sinkhole_pch_tests HEADERS ${SINKHOLE_PCH_TESTS} LIBS glm::glm ${gtest})
        _sinkhole_pch_donor(sinkhole_pch_tests_sdl HEADERS ${SINKHOLE_PCH_TESTS} LIBS glm::glm ${gtest} ${sdl})
    endif()

    _sinkhole_pch_targets(${PROJECT_SOURCE_DIR} targets)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(NOT type MATCHES "^(STATIC_LIBRARY|EXECUTABLE)$" OR target IN_LIST SINKHOLE_PCH_OWN_FLAGS)
            continue()
        endif()
        _sinkhole_pch_compile_deps(${target} links)
        set(donor sinkhole_pch_game)
        if("GTest::gtest" IN_LIST links)
            set(donor sinkhole_pch_tests)
        endif()
        if(sdl IN_LIST links)
            string(APPEND donor _sdl)
        endif()
        set_target_properties(${target} PROPERTIES PRECOMPILE_HEADERS_REUSE_FROM ${donor})
    endforeach()
endfunction()

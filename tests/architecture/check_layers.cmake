# Keeps the game folders layered: a folder includes, and links, only the folders below it.
# Below them all is the engine: nothing under platform/ includes or links a game folder or the app.
#
#   flow  <  presentation, economy, social  <  player  <  enemies  <  pickups  <  finales  <  game_view
#
# (`game_view/` is the read-only view of the game for its tools, above every other game folder.)
#
# The game events live in flow/game_events.h, so a listener never needs the folder of the announcer.
# Run as `cmake -DSRC=<src folder> -P check_layers.cmake`; every upward or sideways arrow is reported
# with the file and line that makes it.
set(rank_flow 0)
set(rank_presentation 1)
set(rank_economy 1)
set(rank_social 1)
set(rank_player 2)
set(rank_enemies 3)
set(rank_pickups 4)
set(rank_finales 5)
set(rank_game_view 6)
set(game_folders flow presentation economy social player enemies pickups finales game_view)

# The folders one line of `source` reaches: by an include, or in a CMakeLists.txt by naming the target
# of one of `targets` (the line that adds a library only names its own).
function(folders_reached line source targets out)
    set(reached "")
    if(line MATCHES "^#include \"([a-z_]+)/")
        list(APPEND reached "${CMAKE_MATCH_1}")
    endif()
    if(source MATCHES "CMakeLists.txt$" AND NOT line MATCHES "add_library")
        foreach(target IN LISTS targets)
            if(line MATCHES "sinkhole_${target}([^a-z_]|$)")
                list(APPEND reached "${target}")
            endif()
        endforeach()
    endif()
    set(${out} "${reached}" PARENT_SCOPE)
endfunction()

set(problems "")
foreach(folder IN LISTS game_folders)
    file(GLOB sources "${SRC}/${folder}/*.h" "${SRC}/${folder}/*.cpp" "${SRC}/${folder}/CMakeLists.txt")
    foreach(source IN LISTS sources)
        file(STRINGS "${source}" lines)
        set(line_number 0)
        foreach(line IN LISTS lines)
            math(EXPR line_number "${line_number} + 1")
            folders_reached("${line}" "${source}" "${game_folders}" reached)
            foreach(other IN LISTS reached)
                if(other STREQUAL folder OR NOT DEFINED rank_${other})
                    continue()
                endif()
                if(NOT rank_${other} LESS rank_${folder})
                    string(APPEND problems "${source}:${line_number}: ${folder} reaches ${other}, which is not below it\n")
                endif()
            endforeach()
        endforeach()
    endforeach()
endforeach()
set(above_platform ${game_folders} app)
file(GLOB_RECURSE platform_sources "${SRC}/platform/*.h" "${SRC}/platform/*.cpp" "${SRC}/platform/*CMakeLists.txt")
foreach(source IN LISTS platform_sources)
    file(STRINGS "${source}" lines)
    set(line_number 0)
    foreach(line IN LISTS lines)
        math(EXPR line_number "${line_number} + 1")
        folders_reached("${line}" "${source}" "${above_platform}" reached)
        foreach(other IN LISTS reached)
            list(FIND above_platform "${other}" above)
            if(NOT above EQUAL -1)
                string(APPEND problems "${source}:${line_number}: platform reaches ${other}, which is above it\n")
            endif()
        endforeach()
    endforeach()
endforeach()

if(problems)
    message(FATAL_ERROR "Layering broken:\n${problems}"
            "Move the announcement to flow/game_events.h or the code to a lower folder; the engine stays "
            "free of the game, which builds on it.")
endif()
message(STATUS "game folders are layered and the engine reaches none of them")

# Which system's files a target takes. Code that differs by system lives in files named for
# what they need: <base>_win.cpp (Windows), <base>_linux.cpp (Linux: /proc, device numbers,
# prctl, mount), <base>_posix.cpp (only what every POSIX system has). A system without files
# of its own is configured to the end, and then the configure step stops once with all that it
# lacks, instead of silently taking another system's.
#
#   ZELTIS_SYSTEM                       win, linux, or the lower-case name of another system
#   zeltis_system_sources(TARGET BASE...)
#       adds BASE_<system>.cpp for each BASE, or BASE_posix.cpp on a POSIX system that has
#       no file of its own for it; else notes BASE_<system>.cpp as missing
#   zeltis_system_file(VAR DIR BASE)    VAR := the file of DIR that zeltis_system_sources takes
#                                       for BASE, empty when there is none
#   zeltis_on_system(VAR SYSTEM...)     VAR := TRUE when this is one of the SYSTEMs
#   zeltis_no_code_for(WHAT)            notes that this system has no WHAT: the last branch of
#                                       an if() that picks by system
#   zeltis_runs_left_out(NAME...)       notes the ctest runs of shared test programs that this
#                                       system leaves out (the other branch of an if() that
#                                       adds them for some systems)
#   zeltis_system_check()               at the end of the top CMakeLists.txt: names the test
#                                       programs and runs this system leaves out, and stops
#                                       with every missing piece noted

if(WIN32)
    set(ZELTIS_SYSTEM win)
elseif(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    set(ZELTIS_SYSTEM linux)
else()
    # Its files are named for it as CMake names it: FreeBSD's are _freebsd.
    string(TOLOWER "${CMAKE_SYSTEM_NAME}" ZELTIS_SYSTEM)
endif()
if(UNIX)
    set(ZELTIS_POSIX TRUE)
else()
    set(ZELTIS_POSIX FALSE)
endif()

function(zeltis_system_file var dir base)
    if(EXISTS "${dir}/${base}_${ZELTIS_SYSTEM}.cpp")
        set(${var} ${base}_${ZELTIS_SYSTEM}.cpp PARENT_SCOPE)
    elseif(ZELTIS_POSIX AND EXISTS "${dir}/${base}_posix.cpp")
        set(${var} ${base}_posix.cpp PARENT_SCOPE)
    else()
        set(${var} "" PARENT_SCOPE)
    endif()
endfunction()

function(zeltis_system_sources target)
    get_target_property(dir ${target} SOURCE_DIR)
    file(RELATIVE_PATH room "${PROJECT_SOURCE_DIR}" "${dir}")
    foreach(base IN LISTS ARGN)
        zeltis_system_file(file "${dir}" ${base})
        if(file)
            target_sources(${target} PRIVATE ${file})
        else()
            # Named once, however many targets take it.
            set_property(GLOBAL APPEND PROPERTY ZELTIS_MISSING "${room}/${base}_${ZELTIS_SYSTEM}.cpp")
        endif()
    endforeach()
endfunction()

function(zeltis_on_system var)
    if(ZELTIS_SYSTEM IN_LIST ARGN)
        set(${var} TRUE PARENT_SCOPE)
    else()
        set(${var} FALSE PARENT_SCOPE)
    endif()
endfunction()

function(zeltis_no_code_for what)
    file(RELATIVE_PATH list_file "${PROJECT_SOURCE_DIR}" "${CMAKE_CURRENT_LIST_FILE}")
    set_property(GLOBAL APPEND PROPERTY ZELTIS_MISSING
        "${list_file}: the ${what}, a branch beside the win and linux ones")
endfunction()

function(zeltis_runs_left_out)
    set_property(GLOBAL APPEND PROPERTY ZELTIS_RUNS_LEFT_OUT ${ARGN})
endfunction()

# Every target's sources, in DIR and the folders below it.
function(zeltis_sources_below var dir)
    set(sources)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
        get_target_property(source_dir ${target} SOURCE_DIR)
        get_target_property(target_sources ${target} SOURCES)
        foreach(source IN LISTS target_sources)
            get_filename_component(source "${source}" ABSOLUTE BASE_DIR "${source_dir}")
            list(APPEND sources "${source}")
        endforeach()
    endforeach()
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(subdir IN LISTS subdirs)
        zeltis_sources_below(below ${subdir})
        list(APPEND sources ${below})
    endforeach()
    set(${var} ${sources} PARENT_SCOPE)
endfunction()

function(zeltis_system_check)
    # The test programs that no target builds here: those of another system, or of a setting
    # this system lacks (test_x11 without Qt's xcb platform).
    file(GLOB_RECURSE tests RELATIVE "${PROJECT_SOURCE_DIR}" "${PROJECT_SOURCE_DIR}/tests/*/test_*.cpp")
    zeltis_sources_below(built "${PROJECT_SOURCE_DIR}")
    set(left_out)
    foreach(test IN LISTS tests)
        if(NOT "${PROJECT_SOURCE_DIR}/${test}" IN_LIST built)
            list(APPEND left_out "${test}")
        endif()
    endforeach()
    if(left_out)
        list(SORT left_out)
        list(JOIN left_out "\n  " names)
        message(STATUS "Test programs that ${ZELTIS_SYSTEM} leaves out:\n  ${names}")
    endif()
    get_property(runs GLOBAL PROPERTY ZELTIS_RUNS_LEFT_OUT)
    if(runs)
        list(SORT runs)
        list(JOIN runs "\n  " names)
        message(STATUS "Runs of the shared test programs that ${ZELTIS_SYSTEM} leaves out:\n  ${names}")
    endif()

    get_property(missing GLOBAL PROPERTY ZELTIS_MISSING)
    if(missing)
        list(REMOVE_DUPLICATES missing)
        list(LENGTH missing count)
        list(JOIN missing "\n  " names)
        message(FATAL_ERROR "zeltis-print has no code for ${CMAKE_SYSTEM_NAME} (${ZELTIS_SYSTEM}). "
            "It needs these ${count}:\n  ${names}\n"
            "The _win and _linux files beside each show what it has to do; a _posix file "
            "instead serves every POSIX system that has no file of its own.")
    endif()
endfunction()

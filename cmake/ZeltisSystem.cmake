# Which system's files a target takes. Code that differs by system lives in files named for
# what they need: <base>_win.cpp (Windows), <base>_linux.cpp (Linux: /proc, device numbers,
# prctl, mount), <base>_posix.cpp (only what every POSIX system has). A system without files
# of its own stops the configure step with the names of the files it lacks, instead of
# silently taking another system's.
#
#   ZELTIS_SYSTEM                       win or linux
#   zeltis_system_sources(TARGET BASE...)
#       adds BASE_<system>.cpp for each BASE, or BASE_posix.cpp on a POSIX system that has
#       no file of its own for it
#   zeltis_on_system(VAR SYSTEM...)     VAR := TRUE when this is one of the SYSTEMs
#   zeltis_no_code_for(WHAT)            stops the configure step: this system has no WHAT;
#                                       the last branch of an if() that picks by system

if(WIN32)
    set(ZELTIS_SYSTEM win)
elseif(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    set(ZELTIS_SYSTEM linux)
else()
    message(FATAL_ERROR "zeltis-print has no code for ${CMAKE_SYSTEM_NAME}. A new system "
        "needs a name in cmake/ZeltisSystem.cmake, a file of its own in each room that has _win "
        "and _linux files (grep -r 'zeltis_system_sources' for the list), and its branch where "
        "CMake picks by system (grep -r 'zeltis_no_code_for').")
endif()
if(UNIX)
    set(ZELTIS_POSIX TRUE)
else()
    set(ZELTIS_POSIX FALSE)
endif()

function(zeltis_system_sources target)
    get_target_property(dir ${target} SOURCE_DIR)
    set(missing)
    foreach(base IN LISTS ARGN)
        if(EXISTS "${dir}/${base}_${ZELTIS_SYSTEM}.cpp")
            target_sources(${target} PRIVATE ${base}_${ZELTIS_SYSTEM}.cpp)
        elseif(ZELTIS_POSIX AND EXISTS "${dir}/${base}_posix.cpp")
            target_sources(${target} PRIVATE ${base}_posix.cpp)
        else()
            list(APPEND missing "${dir}/${base}_${ZELTIS_SYSTEM}.cpp")
        endif()
    endforeach()
    if(missing)
        list(JOIN missing "\n  " names)
        message(FATAL_ERROR "${target}: no code for ${ZELTIS_SYSTEM}; write\n  ${names}\n"
            "(the _win and _linux files beside them show what each has to do)")
    endif()
endfunction()

function(zeltis_on_system var)
    if(ZELTIS_SYSTEM IN_LIST ARGN)
        set(${var} TRUE PARENT_SCOPE)
    else()
        set(${var} FALSE PARENT_SCOPE)
    endif()
endfunction()

function(zeltis_no_code_for what)
    message(FATAL_ERROR "${CMAKE_CURRENT_LIST_FILE}: no ${what} for ${ZELTIS_SYSTEM}; add its "
        "branch beside the win and linux ones")
endfunction()

# Configures the source tree for FreeBSD, which has no files of its own, with this machine's
# compiler and Qt, and checks what the one round says: every missing piece of every room and
# CMake branch, each once, and the tests that the system leaves out.
file(REMOVE_RECURSE "${BINARY}")
execute_process(
    COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${BINARY} -G ${GENERATOR}
        -DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM} -DCMAKE_CXX_COMPILER=${COMPILER}
        -DCMAKE_SYSTEM_NAME=FreeBSD -DCMAKE_LIBRARY_ARCHITECTURE=${ARCHITECTURE}
        -DQT_HOST_PATH=${QT_PREFIX}
    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
set(said "${out}${err}")
set(failures)

if(result EQUAL 0)
    list(APPEND failures "the configure step passed")
endif()
# The list as CMake prints an error: each line of it indented.
string(REGEX MATCH "It needs these ([0-9]+):\n+((    [^\n]+\n)+)" list "${err}")
set(count "${CMAKE_MATCH_1}")
string(REGEX MATCHALL "[^\n]+" pieces "${CMAKE_MATCH_2}")
list(TRANSFORM pieces STRIP)
list(LENGTH pieces listed)
if(listed EQUAL 0 OR NOT listed EQUAL count)
    list(APPEND failures "${count} pieces said, ${listed} listed")
endif()
set(unique ${pieces})
list(REMOVE_DUPLICATES unique)
list(LENGTH unique distinct)
if(NOT distinct EQUAL listed)
    list(APPEND failures "a piece named twice")
endif()

# Not stopped at the first: something of every room that has files of its own for each system.
foreach(room serial/ specimen/ tools/register-sim/ ui/ bench/ tests/window/ tests/serial/
        app/CMakeLists.txt packaging/CMakeLists.txt)
    string(FIND "${pieces}" "${room}" at)
    if(at EQUAL -1)
        list(APPEND failures "nothing of ${room}")
    endif()
endforeach()
# Each file asked for is one that the other systems have, and none that a POSIX file serves.
foreach(piece IN LISTS pieces)
    if(piece MATCHES "^(.*)_freebsd\\.cpp$")
        set(base "${SOURCE}/${CMAKE_MATCH_1}")
        if(NOT EXISTS "${base}_linux.cpp" AND NOT EXISTS "${base}_win.cpp")
            list(APPEND failures "${piece}: no other system has it")
        endif()
        if(EXISTS "${base}_posix.cpp")
            list(APPEND failures "${piece}: the POSIX file serves")
        endif()
    elseif(NOT piece MATCHES "CMakeLists\\.txt: ")
        list(APPEND failures "not a file or a branch: ${piece}")
    endif()
endforeach()

# The tests it leaves out are named, the programs and the runs of shared ones; the ones it
# builds are not.
foreach(test tests/serial/test_serial_linux.cpp tests/specimen/test_specimen_linux.cpp
        tests/window/test_file_menu_linux.cpp test_window_cjk_locale)
    string(FIND "${said}" "\n  ${test}\n" at)
    if(at EQUAL -1)
        list(APPEND failures "${test} not named as left out")
    endif()
endforeach()
foreach(test tests/editor/test_editor.cpp tests/registersim/test_registersim.cpp)
    string(FIND "${said}" "\n  ${test}\n" at)
    if(NOT at EQUAL -1)
        list(APPEND failures "${test} named as left out, but it is built")
    endif()
endforeach()

if(failures)
    list(JOIN failures "\n  " failures)
    message(FATAL_ERROR "${failures}\n\nThe configure step said:\n${said}")
endif()
file(REMOVE_RECURSE "${BINARY}")

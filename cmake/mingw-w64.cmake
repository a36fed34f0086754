# What both Windows toolchain files share: Debian's MinGW-w64 with posix threads (which Qt
# needs) for ZELTIS_MINGW, and the Qt for Windows to build against, ZELTIS_QT_WINDOWS (a cache
# variable or the environment; by hand, the newest of scripts/windows-qt's cache folders named
# qt-*-ZELTIS_QT_NAME-shared-*).
set(CMAKE_SYSTEM_NAME Windows)

set(CMAKE_C_COMPILER ${ZELTIS_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZELTIS_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${ZELTIS_MINGW}-windres)

if(NOT ZELTIS_QT_WINDOWS AND DEFINED ENV{ZELTIS_QT_WINDOWS})
    set(ZELTIS_QT_WINDOWS "$ENV{ZELTIS_QT_WINDOWS}")
endif()
if(NOT ZELTIS_QT_WINDOWS)
    if(DEFINED ENV{XDG_CACHE_HOME})
        set(cache "$ENV{XDG_CACHE_HOME}")
    else()
        set(cache "$ENV{HOME}/.cache")
    endif()
    file(GLOB built "${cache}/zeltis-print/qt-*-${ZELTIS_QT_NAME}-shared-*/.complete")
    list(SORT built)
    if(built)
        list(GET built -1 stamp)
        get_filename_component(ZELTIS_QT_WINDOWS "${stamp}" DIRECTORY)
    endif()
endif()
set(ZELTIS_QT_WINDOWS "${ZELTIS_QT_WINDOWS}" CACHE PATH "Qt for Windows (scripts/windows-qt)")
# try_compile() runs in a project of its own: hand it the same Qt.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ZELTIS_QT_WINDOWS)

set(CMAKE_FIND_ROOT_PATH /usr/${ZELTIS_MINGW})
if(ZELTIS_QT_WINDOWS)
    list(APPEND CMAKE_FIND_ROOT_PATH "${ZELTIS_QT_WINDOWS}")
    list(APPEND CMAKE_PREFIX_PATH "${ZELTIS_QT_WINDOWS}")
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Cross-building for 64-bit Windows with Debian's MinGW-w64 (posix threads, which Qt needs).
# Used for Qt itself (scripts/windows-qt) and for the program (preset "windows"). The Qt for
# Windows to build against is ZELTIS_QT_WINDOWS (a cache variable or the environment); the
# host's Qt of the same version provides moc, rcc and uic.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ZELTIS_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ZELTIS_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZELTIS_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${ZELTIS_MINGW}-windres)

if(NOT ZELTIS_QT_WINDOWS AND DEFINED ENV{ZELTIS_QT_WINDOWS})
    set(ZELTIS_QT_WINDOWS "$ENV{ZELTIS_QT_WINDOWS}")
endif()
if(NOT ZELTIS_QT_WINDOWS)
    # By hand, after scripts/windows-qt: the one it built.
    if(DEFINED ENV{XDG_CACHE_HOME})
        set(cache "$ENV{XDG_CACHE_HOME}")
    else()
        set(cache "$ENV{HOME}/.cache")
    endif()
    file(GLOB built "${cache}/zeltis-print/qt-*-mingw64-shared-*/.complete")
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

# moc, rcc, uic and Qt's CMake helpers of the host, which must be the same Qt version.
set(QT_HOST_PATH /usr CACHE PATH "Qt of the build machine")
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake CACHE PATH "its CMake packages")

# Cross-building for 64-bit Windows 10 and 11 with Qt 6. Used for Qt itself
# (scripts/windows-qt win64) and for the program (preset "windows"). The host's Qt of the same
# version provides moc, rcc and uic.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(ZELTIS_MINGW x86_64-w64-mingw32)
set(ZELTIS_QT_NAME mingw64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)

# moc, rcc, uic and Qt's CMake helpers of the host, which must be the same Qt version.
set(QT_HOST_PATH /usr CACHE PATH "Qt of the build machine")
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake CACHE PATH "its CMake packages")

# Cross-building for 32-bit Windows, from Windows 7 SP1 on, with Qt 5.15 (preset "windows32").
# That Qt (scripts/windows-qt win32) brings its own moc, rcc and uic for this machine.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(ZELTIS_MINGW i686-w64-mingw32)
set(ZELTIS_QT_NAME mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)

# The Qt to build against: Qt 6 (Linux, 64-bit Windows 10 and 11) or Qt 5.15 (32-bit Windows,
# from Windows 7 SP1 on: preset "windows32"). The targets use Qt's versionless names
# (Qt::Core, Qt::Widgets, ...). What Qt 5 lacks of the commands the project uses is given here:
#
#   qt_add_executable(NAME ...), qt_add_library(NAME ...)
#       Qt 6's; with Qt 5, add_executable/add_library linked with Qt::Core
#   zeltis_add_resources(TARGET NAME PREFIX prefix BASE dir FILES file...)
#       files compiled into TARGET under :/prefix/, named relative to BASE
#   ZELTIS_QT_TRANSLATIONS
#       the folder of this Qt's Russian catalogue (qtbase_ru.qm) on the build machine
#   QT_VERSION_MAJOR
#       6 or 5: the files of Qt's libraries and plugins are those of Qt${QT_VERSION_MAJOR}::Core,
#       Qt${QT_VERSION_MAJOR}::QWindowsIntegrationPlugin (Qt 5's versionless targets are only
#       interfaces)

find_package(QT NAMES Qt6 Qt5 REQUIRED COMPONENTS Core)
if(QT_VERSION_MAJOR EQUAL 6)
    find_package(Qt6 6.2 REQUIRED COMPONENTS Core Gui Widgets Test)
    qt_standard_project_setup()
else()
    if(NOT WIN32)
        message(FATAL_ERROR "Qt ${QT_VERSION} found; the program needs Qt 6.2 or later "
            "(Qt 5.15 only for 32-bit Windows).")
    endif()
    find_package(Qt5 5.15 REQUIRED COMPONENTS Core Gui Widgets Test)
    # What qt_standard_project_setup() of Qt 6 does for Windows: programs beside each other.
    include(GNUInstallDirs)
    if(NOT CMAKE_RUNTIME_OUTPUT_DIRECTORY)
        set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
    endif()
    set(CMAKE_AUTOMOC ON)
    set(CMAKE_AUTOUIC ON)

    function(qt_add_executable name)
        add_executable(${ARGV})
        target_link_libraries(${name} PRIVATE Qt::Core)
    endfunction()
    function(qt_add_library name)
        add_library(${ARGV})
        target_link_libraries(${name} PUBLIC Qt::Core)
    endfunction()
endif()
set(ZELTIS_QT_TRANSLATIONS /usr/share/qt${QT_VERSION_MAJOR}/translations)

function(zeltis_add_resources target name)
    cmake_parse_arguments(ARG "" "PREFIX;BASE" "FILES" ${ARGN})
    if(QT_VERSION_MAJOR EQUAL 6)
        qt_add_resources(${target} ${name} PREFIX ${ARG_PREFIX} BASE ${ARG_BASE}
            FILES ${ARG_FILES})
        return()
    endif()
    set(entries)
    foreach(file IN LISTS ARG_FILES)
        file(RELATIVE_PATH alias ${ARG_BASE} ${file})
        string(APPEND entries "    <file alias=\"${alias}\">${file}</file>\n")
    endforeach()
    set(qrc ${CMAKE_CURRENT_BINARY_DIR}/${name}.qrc)
    # Written when configuring, where rcc's dependencies are read from it; only when changed.
    file(CONFIGURE OUTPUT ${qrc} @ONLY CONTENT
        "<RCC>\n  <qresource prefix=\"${ARG_PREFIX}\">\n${entries}  </qresource>\n</RCC>\n")
    qt5_add_resources(sources ${qrc})
    # An object of its own, linked into every program that uses the target: from a static
    # library the linker would drop it, as nothing refers to it.
    add_library(${target}_${name}_resources OBJECT ${sources})
    target_link_libraries(${target}_${name}_resources PRIVATE Qt::Core)
    target_sources(${target} INTERFACE $<TARGET_OBJECTS:${target}_${name}_resources>)
    add_dependencies(${target} ${target}_${name}_resources)
endfunction()

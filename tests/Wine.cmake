# The Windows test programs, run under Wine. Every program is one CTest test that runs all of its cases: listing
# the cases would mean running the program under Wine while CTest reads the tests (or at build time), before the
# fixture below has made the prefix, so that the first Wine processes would race to make one of their own.
#
# All of them run in one prefix of their own, made once by the WinePrefix fixture before any of them starts.
# Wine takes the user's locale from LANG at each process start and writes it into the prefix's registry, which the
# locale's settings are then read from: Wine tests with different LANGs running side by side would read each
# other's, so they take turns (RESOURCE_LOCK), while the Linux suite's tests are not held up.
set(PLOMRIK_WINE_SCRIPTS ${CMAKE_CURRENT_LIST_DIR})
set(PLOMRIK_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine-prefix)
set(PLOMRIK_WINE_LOCALES ${CMAKE_BINARY_DIR}/wine-locales)
find_program(PLOMRIK_WINESERVER NAMES wineserver64 wineserver PATHS /usr/lib/wine REQUIRED)
# Console programs need no display; the Mono and Gecko installers are not wanted.
set(PLOMRIK_WINE_ENVIRONMENT WINEPREFIX=${PLOMRIK_WINE_PREFIX} WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=)
set(PLOMRIK_WINE_UNSET DISPLAY=unset: WAYLAND_DISPLAY=unset: LC_ALL=unset: LC_TIME=unset: LC_CTYPE=unset:
    LC_MESSAGES=unset:)

# The prefix is made by a test added once every test program is known (the end of this folder): the programs that
# open windows are named to it, so that their windows are left to Wine rather than to a window manager.
function(plomrik_add_wine_prefix_test)
    get_property(windowed GLOBAL PROPERTY PLOMRIK_WINDOWED_PROGRAMS)
    add_test(NAME WinePrefix
             COMMAND sh ${PLOMRIK_WINE_SCRIPTS}/MakeWinePrefix.sh ${PLOMRIK_WINE} ${PLOMRIK_WINESERVER}
                     ${PLOMRIK_WINE_PREFIX} ${windowed})
    set_tests_properties(WinePrefix PROPERTIES FIXTURES_SETUP WinePrefix TIMEOUT 180 LABELS windows
                         ENVIRONMENT "${PLOMRIK_WINE_ENVIRONMENT}" ENVIRONMENT_MODIFICATION "${PLOMRIK_WINE_UNSET}")
endfunction()
cmake_language(DEFER CALL plomrik_add_wine_prefix_test)
# The prefix's server, and Wine's own services with it, end with the suite, so that no Wine process is left
# running when ctest returns.
add_test(NAME WineServerEnd COMMAND sh -c "\"$0\" -k; \"$0\" -w; true" ${PLOMRIK_WINESERVER})
set_tests_properties(WineServerEnd PROPERTIES FIXTURES_CLEANUP WinePrefix TIMEOUT 60 LABELS windows
                     ENVIRONMENT "${PLOMRIK_WINE_ENVIRONMENT}")
# The locales that the rows of the locale tests name, built for Wine to find through LOCPATH.
add_test(NAME WineLocales COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/BuildLocales.sh ${PLOMRIK_WINE_LOCALES}
                                     en_US ru_RU fi_FI ko_KR ar_SA zh_CN)
set_tests_properties(WineLocales PROPERTIES FIXTURES_SETUP WineLocales TIMEOUT 180 LABELS windows)

add_library(PlomrikWindowsTestMain STATIC support/WindowsTestMain.cpp)
target_link_libraries(PlomrikWindowsTestMain PUBLIC GTest::gtest PRIVATE PlomrikOptions)
# Temporary folders, the file services' faults, and the second process of the sharing tests, which the test programs
# find beside themselves.
add_library(PlomrikTestSupport STATIC support/TempDir.h support/TempDir.cpp support/FileText.h support/FileText.cpp
            support/Utf16.h support/Utf16.cpp
            support/FileFaults.h support/FileFaults.cpp support/win32/FileFaults.cpp
            support/SecondProcess.h support/win32/SecondProcess.cpp
            support/win32/FileHolder.h support/win32/FileHolderClient.cpp)
target_include_directories(PlomrikTestSupport PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(PlomrikTestSupport PUBLIC PlomrikPlatform PRIVATE PlomrikOptions)
add_executable(FileHolder support/win32/FileHolder.cpp)
target_link_options(FileHolder PRIVATE -municode)
target_link_libraries(FileHolder PRIVATE PlomrikOptions)
set_target_properties(FileHolder PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
add_dependencies(PlomrikTestSupport FileHolder)
add_test(NAME FileHolder.Imports COMMAND sh ${PLOMRIK_WINE_SCRIPTS}/CheckImports.sh ${PLOMRIK_OBJDUMP}
                                          $<TARGET_FILE:FileHolder>)
set_tests_properties(FileHolder.Imports PROPERTIES TIMEOUT 60 LABELS windows)

# plomrik_test(Name SOURCES ... LIBRARIES ... [LOCALES lang... LOCALE_FILTER pattern]): a Windows test program and
# its run; each LOCALES entry runs the cases that LOCALE_FILTER selects once more, with LANG naming that locale.
function(plomrik_test name)
    cmake_parse_arguments(TEST "" "LOCALE_FILTER" "SOURCES;LIBRARIES;LOCALES" ${ARGN})
    add_executable(${name} ${TEST_SOURCES})
    # wmain, as the program's: the run-time library then takes its wide copy of the environment at start.
    target_link_options(${name} PRIVATE -municode)
    target_link_libraries(${name} PRIVATE PlomrikWindowsTestMain ${TEST_LIBRARIES} PlomrikOptions)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED WinePrefix
                         ENVIRONMENT "${PLOMRIK_WINE_ENVIRONMENT};LANG=C.UTF-8")
    set(runs ${name})
    foreach(locale ${TEST_LOCALES})
        add_test(NAME ${name}.${locale} COMMAND ${name} --gtest_filter=${TEST_LOCALE_FILTER})
        set_tests_properties(${name}.${locale} PROPERTIES FIXTURES_REQUIRED "WinePrefix;WineLocales"
                             ENVIRONMENT "${PLOMRIK_WINE_ENVIRONMENT};LANG=${locale};LOCPATH=${PLOMRIK_WINE_LOCALES}")
        list(APPEND runs ${name}.${locale})
    endforeach()
    set_tests_properties(${runs} PROPERTIES TIMEOUT 300 LABELS windows RESOURCE_LOCK WineUserLocale
                         ENVIRONMENT_MODIFICATION "${PLOMRIK_WINE_UNSET}")
    # A program that imports a DLL that Windows does not ship would not start on a machine without it.
    add_test(NAME ${name}.Imports
             COMMAND sh ${PLOMRIK_WINE_SCRIPTS}/CheckImports.sh ${PLOMRIK_OBJDUMP} $<TARGET_FILE:${name}>)
    set_tests_properties(${name}.Imports PROPERTIES TIMEOUT 60 LABELS windows)
endfunction()

# plomrik_widget_test(Name [OWN_APPLICATION] SOURCES ... LIBRARIES ...): a Windows test program of the widgets, run
# on an X display (RunOnDisplay.sh) with the application object over the system's controls, or, with
# OWN_APPLICATION, with none, for cases that make their own.
add_library(PlomrikWidgetTestMain STATIC support/win32/WidgetTestMain.cpp)
target_link_libraries(PlomrikWidgetTestMain PUBLIC GTest::gtest PlomrikWidgets PRIVATE PlomrikOptions)
add_library(PlomrikWidgetDriver STATIC support/WidgetDriver.h support/win32/WidgetDriver.cpp)
target_include_directories(PlomrikWidgetDriver PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(PlomrikWidgetDriver PUBLIC PlomrikWidgets PRIVATE PlomrikWidgetsWin32 PlomrikTestSupport PlomrikOptions)
function(plomrik_widget_test name)
    cmake_parse_arguments(TEST "OWN_APPLICATION" "" "SOURCES;LIBRARIES" ${ARGN})
    add_executable(${name} ${TEST_SOURCES})
    target_link_options(${name} PRIVATE -municode)
    if(TEST_OWN_APPLICATION)
        target_link_libraries(${name} PRIVATE PlomrikWindowsTestMain)
    else()
        target_link_libraries(${name} PRIVATE PlomrikWidgetTestMain PlomrikWidgetDriver)
    endif()
    target_link_libraries(${name} PRIVATE ${TEST_LIBRARIES} PlomrikOptions)
    set_property(GLOBAL APPEND PROPERTY PLOMRIK_WINDOWED_PROGRAMS ${name}.exe)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    add_test(NAME ${name} COMMAND sh ${PLOMRIK_WINE_SCRIPTS}/RunOnDisplay.sh ${PLOMRIK_WINESERVER} ${PLOMRIK_WINE}
                                  $<TARGET_FILE:${name}>)
    # It restarts the prefix's server, so it takes its turn with the other Wine programs.
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED WinePrefix TIMEOUT 300 LABELS "windows;display"
                         RESOURCE_LOCK WineUserLocale ENVIRONMENT "${PLOMRIK_WINE_ENVIRONMENT};LANG=C.UTF-8"
                         ENVIRONMENT_MODIFICATION "${PLOMRIK_WINE_UNSET}")
    add_test(NAME ${name}.Imports
             COMMAND sh ${PLOMRIK_WINE_SCRIPTS}/CheckImports.sh ${PLOMRIK_OBJDUMP} $<TARGET_FILE:${name}>)
    set_tests_properties(${name}.Imports PROPERTIES TIMEOUT 60 LABELS windows)
endfunction()

add_subdirectory(platform)
add_subdirectory(document)
add_subdirectory(ui)
add_subdirectory(app)

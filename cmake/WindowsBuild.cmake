# The Windows build: the whole program for Win32, plomrik.exe, over the system's own controls, and the tests, run
# under Wine. It needs no Qt; the Linux build and its tests are not part of it. Configured by `make windows` with MingwW64Toolchain.cmake.
include(CTest)

enable_language(RC)
add_subdirectory(platform)
add_subdirectory(document)
add_subdirectory(ui)
add_subdirectory(app)
# The load benchmark under Wine, run by `make bench-windows`.
if(PLOMRIK_BENCH)
    add_subdirectory(bench)
endif()

if(BUILD_TESTING)
    # GoogleTest from the sources that Debian's googletest package installs, built for Windows with Win32
    # threads, so that the test programs need no DLL of the compilers'.
    set(PLOMRIK_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's source tree")
    set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
    # It names its targets GTest::gtest and GTest::gtest_main, as the installed package does.
    add_subdirectory(${PLOMRIK_GOOGLETEST_SOURCE} googletest EXCLUDE_FROM_ALL)

    find_program(PLOMRIK_WINE NAMES wine64 wine PATHS /usr/lib/wine REQUIRED)
    # Under Wine, which add_test puts in front of every Windows program it runs.
    set(CMAKE_CROSSCOMPILING_EMULATOR ${PLOMRIK_WINE})
    find_program(PLOMRIK_OBJDUMP NAMES ${PLOMRIK_MINGW_PREFIX}-objdump REQUIRED)
    add_subdirectory(tests)
endif()

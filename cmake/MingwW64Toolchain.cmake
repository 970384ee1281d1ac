# Cross-compiles for 64-bit Windows with Debian's mingw-w64 compilers, the posix-thread ones, whose C++ library
# has std::thread and std::mutex. Programs are linked statically, so that they import no DLL of the compilers'.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(PLOMRIK_MINGW_PREFIX x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${PLOMRIK_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${PLOMRIK_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${PLOMRIK_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${PLOMRIK_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

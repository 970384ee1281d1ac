# The compile options of the project's own targets, in every build (Linux, Windows, sanitizers, fuzz): the program,
# its tests, the benchmark and the fuzzers link PlomrikOptions privately. Third-party code built here (GoogleTest
# in the Windows build) takes the language standard only, not the warnings.
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)

add_library(PlomrikOptions INTERFACE)
target_compile_options(PlomrikOptions INTERFACE -Wall -Wextra)
if(PLOMRIK_WERROR)
    target_compile_options(PlomrikOptions INTERFACE -Werror)
endif()
# GCC 12 sees an overlap inside std::string's own insert where a literal is joined to a string, when it inlines
# deeply (the Release build): GCC's bug 105329, with no overlap in the code.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(PlomrikOptions INTERFACE -Wno-restrict)
endif()
# The fuzzers always run under the sanitizers; libFuzzer's coverage instrumentation goes into every target of
# theirs, its main only into the fuzzers themselves.
if(PLOMRIK_FUZZ)
    target_compile_options(PlomrikOptions INTERFACE -fsanitize=fuzzer-no-link)
endif()
if(PLOMRIK_SANITIZE OR PLOMRIK_FUZZ)
    target_compile_options(PlomrikOptions INTERFACE
        -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    target_link_options(PlomrikOptions INTERFACE -fsanitize=address,undefined)
endif()
if(WIN32)
    # The program's strings are UTF-16 at the system boundary, and no call may fall back to the ANSI code page.
    target_compile_definitions(PlomrikOptions INTERFACE UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX
                               _WIN32_WINNT=0x0601)
endif()

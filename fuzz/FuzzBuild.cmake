# The fuzz build: the services and the hosts document, whose code needs no Qt, and the fuzzers over them. Every
# target is built with clang, libFuzzer's coverage instrumentation, AddressSanitizer and
# UndefinedBehaviorSanitizer; the normal build and its tests are not part of it.
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "The fuzz build needs clang for libFuzzer: configure it with -DCMAKE_CXX_COMPILER=clang++-14")
endif()

set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

add_subdirectory(platform)
add_subdirectory(document)
add_subdirectory(fuzz)

#pragma once

#include <cstddef>
#include <fstream>
#include <string>

/// The process's address space in use, in bytes, as the kernel counts it against RLIMIT_AS.
inline std::size_t AddressSpaceInUse() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmSize:", 0) == 0)
            return std::stoull(line.substr(7)) * 1024;
    return 0;
}

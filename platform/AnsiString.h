#pragma once

#include <string>

/// The toolkit's 8-bit text string: bytes in the ANSI code page, copied by value.
using String = std::string;

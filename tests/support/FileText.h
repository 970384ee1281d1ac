#pragma once

#include "platform/AnsiString.h"
#include "platform/Files.h"

#include <cstddef>

/// What a read keeps of a file: its bytes before the first NUL.
struct TFileText : TNulReport {
    /// The bytes before the first NUL; all of them when there is none.
    String Text;
};

/// Reads an existing regular file, opened for shared reading, keeping at most limit bytes; throws EFOpenError,
/// or EReadError also when more than limit bytes before the first NUL would be kept. A file without a size is read
/// no further than limit bytes.
TFileText ReadFileText(const String& fileName, std::size_t limit);

#include "tests/support/FileText.h"

#include "platform/Exception.h"

#include <algorithm>
#include <cerrno>
#include <string_view>

TFileText ReadFileText(const String& fileName, std::size_t limit) {
    const TTextFile file(fileName);
    TFileText result;
    result.Text.reserve(std::min(file.Size(), limit));
    TTextPass pass(file);
    for (std::string_view piece; pass.Next(piece, limit - result.Text.size() + 1);) {
        if (piece.size() > limit - result.Text.size())
            throw EReadError("Text too large", EFBIG);
        result.Text.append(piece);
    }
    static_cast<TNulReport&>(result) = pass.Finish(limit);
    return result;
}

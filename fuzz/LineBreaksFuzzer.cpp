// The line-break normaliser, whole and in pieces, against a plain reading of its rule.
//
// Input: a byte that sets the length of the pieces, then the text.

#include "document/TextFiles.h"
#include "fuzz/Check.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

// One byte at a time: CR LF stays, a lone CR or LF becomes CR LF, every other byte is copied.
String ReferenceNormalise(std::string_view text) {
    String result;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char byte = text[i];
        if (byte == '\r' || byte == '\n') {
            result += "\r\n";
            if (byte == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            result += byte;
        }
    }
    return result;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::string_view text = input.substr(1);
    const String expected = ReferenceNormalise(text);
    CheckBytes(NormaliseLineBreaks(String(text)), expected, "NormaliseLineBreaks", input);
    // A load hands the text on in pieces; wherever they end, the breaks come out as from the whole text.
    const std::size_t step = 1 + data[0];
    TLineBreakStream stream;
    String pieces;
    for (std::size_t done = 0; done < text.size(); done += step)
        for (std::string_view part : stream.Put(text.substr(done, step)))
            pieces.append(part);
    pieces.append(stream.Finish());
    CheckBytes(pieces, expected, "TLineBreakStream", input);
    return 0;
}

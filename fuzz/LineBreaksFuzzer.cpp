// The line-break normaliser against a plain reading of its rule, without lead bytes and with lead bytes that
// the input chooses.
//
// Input: a mode byte, the lead bytes the mode reads, then the text.
//   mode % 3 == 0: no lead bytes (the single-byte path the program takes with Windows-1251);
//   mode % 3 == 1: two bytes, first and last of one range of lead bytes, as double-byte code pages have them;
//   mode % 3 == 2: 32 bytes, a bit for each byte value that is a lead byte.

#include "document/TextFiles.h"
#include "fuzz/Check.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

std::array<bool, 256> LeadBytes;

bool IsChosenLeadByte(unsigned char byte) { return LeadBytes[byte]; }

bool NoLeadBytes(unsigned char) { return false; }

// One byte at a time: CR LF stays, a lone CR or LF becomes CR LF, and a lead byte takes the byte after it along
// unread. CR and LF are breaks before they are anything else, as in the normaliser.
String ReferenceNormalise(std::string_view text, bool (*isLeadByte)(unsigned char)) {
    String result;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char byte = text[i];
        if (byte == '\r' || byte == '\n') {
            result += "\r\n";
            if (byte == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else if (isLeadByte(static_cast<unsigned char>(byte))) {
            result += byte;
            if (i + 1 < text.size())
                result += text[++i];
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
    std::string_view text = input.substr(1);
    bool (*isLeadByte)(unsigned char) = NoLeadBytes;
    switch (data[0] % 3) {
    case 0:
        break;
    case 1: {
        if (text.size() < 2)
            return 0;
        const auto first = static_cast<unsigned char>(text[0]);
        const auto last = static_cast<unsigned char>(text[1]);
        for (unsigned byte = 0; byte < 256; ++byte)
            LeadBytes[byte] = byte >= first && byte <= last;
        text.remove_prefix(2);
        isLeadByte = IsChosenLeadByte;
        break;
    }
    default: {
        if (text.size() < 32)
            return 0;
        for (unsigned byte = 0; byte < 256; ++byte)
            LeadBytes[byte] = (static_cast<unsigned char>(text[byte / 8]) >> (byte % 8) & 1) != 0;
        text.remove_prefix(32);
        isLeadByte = IsChosenLeadByte;
        break;
    }
    }
    const String expected = ReferenceNormalise(text, isLeadByte);
    CheckBytes(NormaliseLineBreaks(String(text), isLeadByte), expected, "NormaliseLineBreaks", input);
    // A load hands the text on in pieces; wherever they end, the breaks come out as from the whole text.
    const std::size_t step = 1 + (data[0] >> 2);
    TLineBreakStream stream(isLeadByte);
    String pieces;
    for (std::size_t done = 0; done < text.size(); done += step)
        pieces += stream.Put(text.substr(done, step));
    pieces += stream.Finish();
    CheckBytes(pieces, expected, "TLineBreakStream", input);
    return 0;
}

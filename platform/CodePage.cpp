#include "platform/CodePage.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

namespace {

// Every table here is constexpr, hence ready before any dynamic initialiser runs: the process
// environment is converted to ANSI during static initialisation, in whatever order the linker
// happens to pick.

// Windows-1251 bytes 0x80-0xBF. 0x98 has no character in the code page; it is kept as U+0098 so
// that no byte is lost on a round trip.
constexpr std::array<char16_t, 0x40> Windows1251Block80 = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, // 0x80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F, // 0x88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 0x90
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, // 0x98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, // 0xA0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, // 0xA8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, // 0xB0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, // 0xB8
};

constexpr std::array<char16_t, 0x100> MakeToUnicode() {
    std::array<char16_t, 0x100> table = {};
    for (unsigned byte = 0; byte < 0x80; ++byte)
        table[byte] = static_cast<char16_t>(byte);
    for (unsigned byte = 0x80; byte < 0xC0; ++byte)
        table[byte] = Windows1251Block80[byte - 0x80];
    for (unsigned byte = 0xC0; byte < 0x100; ++byte)
        table[byte] = static_cast<char16_t>(0x0410 + (byte - 0xC0));
    return table;
}

constexpr std::array<char16_t, 0x100> ToUnicode = MakeToUnicode();

// One entry per BMP code unit: 64 KB buys a branch-free lookup for documents of tens of MB.
constexpr std::array<char, 0x10000> MakeFromUnicode() {
    std::array<char, 0x10000> table = {};
    table.fill('?');
    for (unsigned byte = 0; byte < 0x100; ++byte)
        table[ToUnicode[byte]] = static_cast<char>(byte);
    return table;
}

constexpr std::array<char, 0x10000> FromUnicode = MakeFromUnicode();

constexpr bool IsOneToOne() {
    for (unsigned byte = 0; byte < 0x100; ++byte)
        if (static_cast<unsigned char>(FromUnicode[ToUnicode[byte]]) != byte)
            return false;
    return true;
}

static_assert(IsOneToOne(), "two bytes share a character, so a round trip would lose one");

// Only the letters a Latin or Cyrillic single-byte code page can hold.
constexpr char16_t SimpleLowerCase(char16_t character) {
    if (character >= u'A' && character <= u'Z')
        return character + 0x20;
    if (character >= 0x0400 && character <= 0x040F) // Ѐ-Џ
        return character + 0x50;
    if (character >= 0x0410 && character <= 0x042F) // А-Я
        return character + 0x20;
    if (character == 0x0490) // Ґ
        return 0x0491;
    return character;
}

constexpr std::array<char, 0x100> MakeLowerCase() {
    std::array<char, 0x100> table = {};
    for (unsigned byte = 0; byte < 0x100; ++byte) {
        const char16_t lower = SimpleLowerCase(ToUnicode[byte]);
        const char mapped = FromUnicode[lower];
        const bool inCodePage = ToUnicode[static_cast<unsigned char>(mapped)] == lower;
        table[byte] = inCodePage ? mapped : static_cast<char>(byte);
    }
    return table;
}

constexpr std::array<char, 0x100> LowerCase = MakeLowerCase();

// Hosts files are nearly all ASCII, so every conversion first tries a whole word of it at once.
constexpr std::size_t ChunkBytes = 8;
constexpr std::uint64_t ByteHighBits = 0x8080'8080'8080'8080;
constexpr std::size_t ChunkUnits = 8;
constexpr std::uint64_t UnitNonAsciiBits = 0xFF80'FF80'FF80'FF80;

std::uint64_t LoadWord(const void* source) {
    std::uint64_t word;
    std::memcpy(&word, source, sizeof word);
    return word;
}

bool IsAsciiChunk(const char* bytes) { return (LoadWord(bytes) & ByteHighBits) == 0; }

bool IsAsciiUnitChunk(const char16_t* units) {
    static_assert(ChunkUnits == 8);
    return ((LoadWord(units) | LoadWord(units + 4)) & UnitNonAsciiBits) == 0;
}

// UTF-8 form of each byte's character, packed: the length in the low byte, then the code units.
constexpr std::array<std::uint32_t, 0x100> MakeUtf8Forms() {
    std::array<std::uint32_t, 0x100> table = {};
    for (unsigned byte = 0; byte < 0x100; ++byte) {
        const std::uint32_t c = ToUnicode[byte];
        if (c < 0x80)
            table[byte] = 1 | c << 8;
        else if (c < 0x800)
            table[byte] = 2 | (0xC0 | c >> 6) << 8 | (0x80 | (c & 0x3F)) << 16;
        else
            table[byte] = 3 | (0xE0 | c >> 12) << 8 | (0x80 | (c >> 6 & 0x3F)) << 16 | (0x80 | (c & 0x3F)) << 24;
    }
    return table;
}

constexpr std::array<std::uint32_t, 0x100> Utf8Forms = MakeUtf8Forms();

std::size_t Utf8Length(std::string_view text) {
    std::size_t length = text.size();
    const char* bytes = text.data();
    std::size_t i = 0;
    for (; i + ChunkBytes <= text.size(); i += ChunkBytes)
        if (!IsAsciiChunk(bytes + i))
            for (std::size_t k = 0; k < ChunkBytes; ++k)
                length += (Utf8Forms[static_cast<unsigned char>(bytes[i + k])] & 0xFF) - 1;
    for (; i < text.size(); ++i)
        length += (Utf8Forms[static_cast<unsigned char>(bytes[i])] & 0xFF) - 1;
    return length;
}

char* PutUtf8(char* out, unsigned char byte) {
    std::uint32_t form = Utf8Forms[byte];
    const unsigned length = form & 0xFF;
    for (unsigned k = 0; k < length; ++k) {
        form >>= 8;
        *out++ = static_cast<char>(form & 0xFF);
    }
    return out;
}

struct TUtf8Sequence {
    char32_t CodePoint;
    std::size_t Length; // bytes consumed; for a malformed sequence, its maximal invalid subpart
    bool Valid;
};

// Accepts exactly the well-formed sequences of the Unicode standard: the narrowed ranges of the
// second byte rule out overlong forms, encoded surrogates and values above U+10FFFF.
TUtf8Sequence DecodeUtf8Sequence(const unsigned char* bytes, std::size_t available) {
    const unsigned char lead = bytes[0];
    std::size_t length;
    char32_t codePoint;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        codePoint = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        codePoint = lead & 0x0F;
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        codePoint = lead & 0x07;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        return {0, 1, false};
    }
    for (std::size_t k = 1; k < length; ++k) {
        if (k >= available || bytes[k] < low || bytes[k] > high)
            return {0, k, false};
        codePoint = codePoint << 6 | (bytes[k] & 0x3F);
        low = 0x80;
        high = 0xBF;
    }
    return {codePoint, length, true};
}

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }

bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

} // namespace

char16_t AnsiToUnicodeChar(unsigned char byte) { return ToUnicode[byte]; }

char UnicodeToAnsiChar(char32_t character) { return character < FromUnicode.size() ? FromUnicode[character] : '?'; }

char AnsiLowerCase(char byte) { return LowerCase[static_cast<unsigned char>(byte)]; }

std::u16string AnsiToUtf16(std::string_view text) {
    std::u16string result(text.size(), u'\0');
    const char* in = text.data();
    char16_t* out = result.data();
    const std::size_t size = text.size();
    std::size_t i = 0;
    for (; i + ChunkBytes <= size; i += ChunkBytes) {
        if (IsAsciiChunk(in + i)) {
            for (std::size_t k = 0; k < ChunkBytes; ++k)
                out[i + k] = static_cast<unsigned char>(in[i + k]);
        } else {
            for (std::size_t k = 0; k < ChunkBytes; ++k)
                out[i + k] = ToUnicode[static_cast<unsigned char>(in[i + k])];
        }
    }
    for (; i < size; ++i)
        out[i] = ToUnicode[static_cast<unsigned char>(in[i])];
    return result;
}

String Utf16ToAnsi(std::u16string_view text) {
    // A character never takes more bytes than code units, so the result fits the input's length.
    String result(text.size(), '\0');
    const char16_t* in = text.data();
    char* out = result.data();
    const std::size_t size = text.size();
    std::size_t i = 0;
    while (i < size) {
        if (i + ChunkUnits <= size && IsAsciiUnitChunk(in + i)) {
            for (std::size_t k = 0; k < ChunkUnits; ++k)
                out[k] = static_cast<char>(in[i + k]);
            i += ChunkUnits;
            out += ChunkUnits;
            continue;
        }
        const char16_t unit = in[i];
        if (IsHighSurrogate(unit) && i + 1 < size && IsLowSurrogate(in[i + 1])) {
            // Outside the BMP, so certainly outside the code page.
            *out++ = '?';
            i += 2;
        } else {
            // A lone surrogate is no byte's character, so the table gives '?' for it too.
            *out++ = FromUnicode[unit];
            ++i;
        }
    }
    result.resize(static_cast<std::size_t>(out - result.data()));
    return result;
}

std::string AnsiToUtf8(std::string_view text) {
    // Sizing in a first pass is cheaper than growing a string of tens of MB byte by byte.
    std::string result(Utf8Length(text), '\0');
    const char* in = text.data();
    char* out = result.data();
    const std::size_t size = text.size();
    std::size_t i = 0;
    for (; i + ChunkBytes <= size; i += ChunkBytes) {
        if (IsAsciiChunk(in + i)) {
            std::memcpy(out, in + i, ChunkBytes);
            out += ChunkBytes;
        } else {
            for (std::size_t k = 0; k < ChunkBytes; ++k)
                out = PutUtf8(out, static_cast<unsigned char>(in[i + k]));
        }
    }
    for (; i < size; ++i)
        out = PutUtf8(out, static_cast<unsigned char>(in[i]));
    return result;
}

String Utf8ToAnsi(std::string_view text) {
    // Each character or malformed subpart takes at least one byte and yields exactly one.
    String result(text.size(), '\0');
    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    char* out = result.data();
    const std::size_t size = text.size();
    std::size_t i = 0;
    while (i < size) {
        if (i + ChunkBytes <= size && IsAsciiChunk(text.data() + i)) {
            std::memcpy(out, in + i, ChunkBytes);
            i += ChunkBytes;
            out += ChunkBytes;
            continue;
        }
        if (in[i] < 0x80) {
            *out++ = static_cast<char>(in[i]);
            ++i;
            continue;
        }
        const TUtf8Sequence sequence = DecodeUtf8Sequence(in + i, size - i);
        *out++ = sequence.Valid ? UnicodeToAnsiChar(sequence.CodePoint) : '?';
        i += sequence.Length;
    }
    result.resize(static_cast<std::size_t>(out - result.data()));
    return result;
}

namespace {

/// The ANSI byte of a character, or a NUL where the code page lacks it ('?' stands for itself only).
char NameByte(char32_t character) {
    const char byte = UnicodeToAnsiChar(character);
    return ToUnicode[static_cast<unsigned char>(byte)] == character ? byte : '\0';
}

} // namespace

String Utf16ToAnsiName(std::u16string_view text) {
    String result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
            result += '\0';
            ++i;
        } else {
            result += NameByte(text[i]);
        }
    }
    return result;
}

String Utf8ToAnsiName(std::string_view text) {
    String result;
    result.reserve(text.size());
    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    for (std::size_t i = 0; i < text.size();) {
        if (in[i] < 0x80) {
            result += static_cast<char>(in[i++]);
            continue;
        }
        const TUtf8Sequence sequence = DecodeUtf8Sequence(in + i, text.size() - i);
        result += sequence.Valid ? NameByte(sequence.CodePoint) : '\0';
        i += sequence.Length;
    }
    return result;
}

String AnsiText(std::u8string_view text) {
    return Utf8ToAnsi(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()));
}

bool IsAscii(std::string_view text) {
    std::size_t i = 0;
    // Four words a step, with one test for them all: loads and saves ask this of pieces and texts of many MB.
    for (; i + 4 * ChunkBytes <= text.size(); i += 4 * ChunkBytes)
        if (((LoadWord(text.data() + i) | LoadWord(text.data() + i + ChunkBytes) |
              LoadWord(text.data() + i + 2 * ChunkBytes) | LoadWord(text.data() + i + 3 * ChunkBytes)) &
             ByteHighBits) != 0)
            return false;
    for (; i + ChunkBytes <= text.size(); i += ChunkBytes)
        if (!IsAsciiChunk(text.data() + i))
            return false;
    for (; i < text.size(); ++i)
        if (static_cast<unsigned char>(text[i]) >= 0x80)
            return false;
    return true;
}

std::size_t Utf8LengthOfAnsi(std::string_view text) { return Utf8Length(text); }

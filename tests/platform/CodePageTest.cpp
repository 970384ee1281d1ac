#include "platform/CodePage.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#ifdef _WIN32
#include <windows.h>
#else
#include <iconv.h>
#endif

namespace {

#ifdef _WIN32
// The system's converter is an independent source for the code page, reached by code page number.
unsigned CodePageNumber(const char* name) {
    const std::string_view n(name);
    return n == "CP1251" ? 1251 : n == "UTF-8" ? CP_UTF8 : 0;
}

std::optional<std::string> Convert(const char* from, const char* to, std::string_view input) {
    std::wstring wide(input.size() + 1, L'\0');
    const int length = MultiByteToWideChar(CodePageNumber(from), MB_ERR_INVALID_CHARS, input.data(),
                                           static_cast<int>(input.size()), wide.data(), static_cast<int>(wide.size()));
    if (length <= 0 && !input.empty())
        return std::nullopt;
    wide.resize(static_cast<std::size_t>(length));
    if (std::string_view(to) == "UTF-16LE") {
        std::string bytes;
        for (const wchar_t unit : wide) {
            bytes += static_cast<char>(unit & 0xFF);
            bytes += static_cast<char>(unit >> 8);
        }
        return bytes;
    }
    std::string output(wide.size() * 4 + 4, '\0');
    const int size = WideCharToMultiByte(CodePageNumber(to), 0, wide.data(), static_cast<int>(wide.size()),
                                         output.data(), static_cast<int>(output.size()), nullptr, nullptr);
    if (size <= 0 && !wide.empty())
        return std::nullopt;
    output.resize(static_cast<std::size_t>(size));
    return output;
}
#else
// glibc's converter is an independent source for the code page; it leaves 0x98 unassigned.
std::optional<std::string> Convert(const char* from, const char* to, std::string_view input) {
    const iconv_t converter = iconv_open(to, from);
    if (converter == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    std::string output(input.size() * 4 + 4, '\0');
    char* in = const_cast<char*>(input.data());
    std::size_t inLeft = input.size();
    char* out = output.data();
    std::size_t outLeft = output.size();
    const std::size_t converted = iconv(converter, &in, &inLeft, &out, &outLeft);
    iconv_close(converter);
    if (converted == static_cast<std::size_t>(-1))
        return std::nullopt;
    output.resize(output.size() - outLeft);
    return output;
}
#endif

std::u16string FromUtf16Le(const std::string& bytes) {
    std::u16string units;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        units +=
            static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8);
    return units;
}

std::string AllBytes() {
    std::string bytes;
    for (int byte = 0; byte < 0x100; ++byte)
        bytes += static_cast<char>(byte);
    return bytes;
}

std::string Bytes(std::u8string_view text) {
    return std::string(reinterpret_cast<const char*>(text.data()), text.size());
}

// A heap block of exactly the text's size, so that the sanitizer reports any read past the end
// (a std::string would hide it behind its terminator and spare capacity).
class TExactBuffer {
public:
    explicit TExactBuffer(std::string_view text) : FSize(text.size()), FData(new char[text.size()]) {
        std::memcpy(FData.get(), text.data(), text.size());
    }

    std::string_view View() const { return {FData.get(), FSize}; }

private:
    std::size_t FSize;
    std::unique_ptr<char[]> FData;
};

TEST(CodePageTable, AgreesWithTheSystemsCp1251ConverterOnEveryAssignedByte) {
    ASSERT_TRUE(Convert("CP1251", "UTF-8", "A")) << "the system has no CP1251 converter here";
    for (int byte = 0; byte < 0x100; ++byte) {
        if (byte == 0x98)
            continue;
        SCOPED_TRACE(testing::Message() << "byte 0x" << std::hex << byte);
        const std::string ansi(1, static_cast<char>(byte));
        const std::optional<std::string> utf8 = Convert("CP1251", "UTF-8", ansi);
        const std::optional<std::string> utf16 = Convert("CP1251", "UTF-16LE", ansi);
        ASSERT_TRUE(utf8 && utf16);
        EXPECT_EQ(AnsiToUtf8(ansi), *utf8);
        EXPECT_EQ(AnsiToUtf16(ansi), FromUtf16Le(*utf16));
        EXPECT_EQ(Utf8ToAnsi(*utf8), ansi);
        EXPECT_EQ(Utf16ToAnsi(FromUtf16Le(*utf16)), ansi);
    }
}

TEST(CodePageTable, UnassignedByte98StandsForU0098) {
    EXPECT_EQ(AnsiToUnicodeChar(0x98), u'\u0098');
    EXPECT_EQ(UnicodeToAnsiChar(0x0098), '\x98');
    EXPECT_EQ(AnsiToUtf8("\x98"), "\xC2\x98");
    EXPECT_EQ(Utf8ToAnsi("\xC2\x98"), "\x98");
}

TEST(CodePageTable, OnlyTheCodePageCharactersSurviveUnicodeToAnsiAndBack) {
    int charactersKept = 0;
    for (char32_t character = 0; character < 0x10000; ++character) {
        const char ansi = UnicodeToAnsiChar(character);
        if (AnsiToUnicodeChar(static_cast<unsigned char>(ansi)) == character)
            ++charactersKept;
        else
            ASSERT_EQ(ansi, '?') << "U+" << std::hex << static_cast<unsigned>(character);
    }
    EXPECT_EQ(charactersKept, 0x100);
}

TEST(CodePageTable, CharactersBeyondTheBmpBecomeQuestionMarks) {
    // A table indexed by the low 16 bits would take U+10410 for А.
    for (char32_t character : {U'\U00010410', U'\U00010041', U'\U0001F600', U'\U0010FFFF', char32_t{0x110000}})
        EXPECT_EQ(UnicodeToAnsiChar(character), '?') << std::hex << static_cast<unsigned>(character);
}

TEST(CodePageTable, LowerCaseFoldsExactlyTheLatinAndCyrillicCapitals) {
    const String upper = AnsiText(u8"ABCDEFGHIJKLMNOPQRSTUVWXYZАБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯЁЂЃЄЅІЇЈЉЊЋЌЎЏҐ");
    const String lower = AnsiText(u8"abcdefghijklmnopqrstuvwxyzабвгдежзийклмнопрстуфхцчшщъыьэюяёђѓєѕіїјљњћќўџґ");
    ASSERT_EQ(upper.size(), lower.size());
    std::map<char, char> expected;
    for (std::size_t i = 0; i < upper.size(); ++i)
        expected[upper[i]] = lower[i];
    for (int byte = 0; byte < 0x100; ++byte) {
        const char ansi = static_cast<char>(byte);
        const auto found = expected.find(ansi);
        EXPECT_EQ(AnsiLowerCase(ansi), found != expected.end() ? found->second : ansi) << "byte " << byte;
    }
}

TEST(CodePageRoundTrip, EveryByteSurvivesAnsiToUtf16AndBack) {
    // Prefixes of every length put each byte at every offset of an eight-byte chunk.
    for (std::size_t prefix = 0; prefix < 16; ++prefix) {
        const std::string text = std::string(prefix, 'a') + AllBytes() + std::string(prefix, 'z');
        EXPECT_EQ(Utf16ToAnsi(AnsiToUtf16(text)), text) << "prefix " << prefix;
    }
}

TEST(CodePageRoundTrip, EveryByteSurvivesAnsiToUtf8AndBack) {
    for (std::size_t prefix = 0; prefix < 16; ++prefix) {
        const std::string text = std::string(prefix, 'a') + AllBytes() + std::string(prefix, 'z');
        EXPECT_EQ(Utf8ToAnsi(AnsiToUtf8(text)), text) << "prefix " << prefix;
    }
}

TEST(CodePageConversion, NonAsciiCharacterIsConvertedAtEveryPositionOfLongAsciiText) {
    // Guards the word-at-a-time ASCII paths: a chunk must never swallow the one non-ASCII letter.
    const std::string ascii(40, '.');
    const String ansiLetter = AnsiText(u8"Ж");
    const std::string utf8Letter = Bytes(u8"Ж");
    for (std::size_t position = 0; position <= ascii.size(); ++position) {
        SCOPED_TRACE(testing::Message() << "position " << position);
        const String ansi = String(ascii).insert(position, ansiLetter);
        const std::string utf8 = std::string(ascii).insert(position, utf8Letter);
        const std::u16string utf16 = std::u16string(ascii.begin(), ascii.end()).insert(position, u"Ж");
        EXPECT_EQ(AnsiToUtf16(TExactBuffer(ansi).View()), utf16);
        EXPECT_EQ(AnsiToUtf8(TExactBuffer(ansi).View()), utf8);
        EXPECT_EQ(Utf8ToAnsi(TExactBuffer(utf8).View()), ansi);
        EXPECT_EQ(Utf16ToAnsi(utf16), ansi);
        // U+00E9 is no byte's character, though its low byte is that of й.
        const std::u16string outside = std::u16string(ascii.begin(), ascii.end()).insert(position, u"\u00E9");
        EXPECT_EQ(Utf16ToAnsi(outside), std::string(ascii).insert(position, "?"));
    }
}

TEST(CodePageConversion, NulBytesPassThroughEveryConversion) {
    const std::string ansi("a\0b\0\0c", 6);
    const std::u16string utf16(u"a\0b\0\0c", 6);
    EXPECT_EQ(AnsiToUtf16(ansi), utf16);
    EXPECT_EQ(Utf16ToAnsi(utf16), ansi);
    EXPECT_EQ(AnsiToUtf8(ansi), ansi);
    EXPECT_EQ(Utf8ToAnsi(ansi), ansi);
}

TEST(CodePageConversion, EmptyTextStaysEmpty) {
    EXPECT_EQ(AnsiToUtf16(""), u"");
    EXPECT_EQ(Utf16ToAnsi(u""), "");
    EXPECT_EQ(AnsiToUtf8(""), "");
    EXPECT_EQ(Utf8ToAnsi(""), "");
}

TEST(CodePageConversion, ProgramTextComesOutInWindows1251) {
    EXPECT_EQ(AnsiText(u8"Файл hosts успешно открыт"),
              "\xD4\xE0\xE9\xEB hosts \xF3\xF1\xEF\xE5\xF8\xED\xEE \xEE\xF2\xEA\xF0\xFB\xF2");
}

struct TUtf16Case {
    const char* Description;
    std::u16string Input;
    std::string Expected;
};

void PrintTo(const TUtf16Case& testCase, std::ostream* out) { *out << testCase.Description; }

class Utf16ToAnsiCases : public testing::TestWithParam<TUtf16Case> {};

TEST_P(Utf16ToAnsiCases, GiveOneByteOrQuestionMarkPerCharacter) {
    EXPECT_EQ(Utf16ToAnsi(GetParam().Input), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(CodePageConversion, Utf16ToAnsiCases,
                         testing::Values(TUtf16Case{"CharacterOutsideCodePage", u"a\u65E5b", "a?b"},
                                         TUtf16Case{"SurrogatePairIsOneCharacter", u"a\U0001F600b", "a?b"},
                                         TUtf16Case{"LoneHighSurrogateAtEnd", u"a\xD800", "a?"},
                                         TUtf16Case{"LoneHighSurrogateBeforeLetter",
                                                    u"\xD800"
                                                    "A",
                                                    "?A"},
                                         TUtf16Case{"LoneLowSurrogate",
                                                    u"\xDC00"
                                                    "b",
                                                    "?b"},
                                         TUtf16Case{"LowSurrogateBeforeHigh", u"\xDC00\xD800", "??"},
                                         TUtf16Case{"LoneHighThenPair", u"\xD800\xD83D\xDE00", "??"},
                                         TUtf16Case{"PairInsideLongAscii",
                                                    u"0123456789\U0001F600"
                                                    "0123456789",
                                                    "0123456789?0123456789"},
                                         TUtf16Case{"LatinLetterOutsideCodePage", u"\u00E9", "?"}),
                         [](const testing::TestParamInfo<TUtf16Case>& info) {
                             return std::string(info.param.Description);
                         });

struct TUtf8Case {
    const char* Description;
    std::string Input;
    std::string Expected;
};

void PrintTo(const TUtf8Case& testCase, std::ostream* out) { *out << testCase.Description; }

class Utf8ToAnsiCases : public testing::TestWithParam<TUtf8Case> {};

TEST_P(Utf8ToAnsiCases, GiveOneByteOrQuestionMarkPerCharacterOrInvalidPart) {
    EXPECT_EQ(Utf8ToAnsi(TExactBuffer(GetParam().Input).View()), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(
    CodePageConversion, Utf8ToAnsiCases,
    testing::Values(
        TUtf8Case{"TwoByteCyrillic", "\xD0\x96", "\xC6"}, TUtf8Case{"ThreeByteEuro", "\xE2\x82\xAC", "\x88"},
        TUtf8Case{"FourByteCharacterOutsideCodePage",
                  "a\xF0\x9F\x98\x80"
                  "b",
                  "a?b"},
        TUtf8Case{"StrayContinuationByte",
                  "a\x80"
                  "b",
                  "a?b"},
        TUtf8Case{"BadContinuation",
                  "\xD0"
                  "A",
                  "?A"},
        TUtf8Case{"ThreeByteCutShortByLetter",
                  "\xE2\x82"
                  "A",
                  "?A"},
        TUtf8Case{"OverlongTwoByte", "\xC0\xAF", "??"}, TUtf8Case{"OverlongThreeByte", "\xE0\x80\xAF", "???"},
        TUtf8Case{"OverlongFourByte", "\xF0\x8F\xBF\xBF", "????"}, TUtf8Case{"EncodedSurrogate", "\xED\xA0\x80", "???"},
        TUtf8Case{"AboveU10FFFF", "\xF4\x90\x80\x80", "????"}, TUtf8Case{"LeadByteF5", "\xF5\x80", "??"},
        TUtf8Case{"ByteFF",
                  "\xFF"
                  "a",
                  "?a"},
        TUtf8Case{"TruncatedTwoByteAtEnd", "a\xD0", "a?"}, TUtf8Case{"TruncatedThreeByteAtEnd", "a\xE2\x82", "a?"},
        TUtf8Case{"TruncatedFourByteAtEnd", "a\xF0\x9F\x98", "a?"},
        TUtf8Case{"MalformedInsideLongAscii",
                  "0123456789\xC0"
                  "0123456789",
                  "0123456789?0123456789"}),
    [](const testing::TestParamInfo<TUtf8Case>& info) { return std::string(info.param.Description); });

} // namespace

TEST(AnsiUtf8ComparisonTest, AgreesWithConvertingTheWholeText) {
    const std::string cases[] = {
        "",
        "a",
        "127.0.0.1 localhost\r\n",
        "\xCF\xF0\xE8\xE2\xE5\xF2, hosts",
        "\x88\x98\xFF",
        std::string(37, 'x') + "\xC0" + std::string(13, 'y'),
    };
    for (const auto& ansi : cases) {
        SCOPED_TRACE(testing::PrintToString(ansi));
        const std::string utf8 = AnsiToUtf8(ansi);
        EXPECT_EQ(Utf8LengthOfAnsi(ansi), utf8.size());
        EXPECT_EQ(IsAscii(ansi), utf8.size() == ansi.size());
    }
}

// A name keeps every character that the code page has, '?' among them, and has a NUL, which no file call takes, for
// each one it lacks and each broken part: a '?' in its place would name another file.
TEST(CodePageTest, ANameHasANulForEachCharacterTheCodePageLacksAndEachBrokenPart) {
    const struct {
        const char* Name;
        std::string Utf8;
        String Ansi;
    } utf8Cases[] = {
        {"ASCII and '?'", "C:\\what?", "C:\\what?"},
        {"Cyrillic and the euro sign", "Папка €", "\xCF\xE0\xEF\xEA\xE0 \x88"},
        {"CJK", "/mnt/日本", String("/mnt/\0\0", 7)},
        {"outside the BMP", "a😀b", String("a\0b", 3)},
        {"a byte UTF-8 never has",
         "a\xFF"
         "b",
         String("a\0b", 3)},
        {"a lone continuation byte",
         "a\x80"
         "b",
         String("a\0b", 3)},
        {"a sequence cut short",
         "a\xE6\x97"
         "b",
         String("a\0b", 3)},
    };
    for (const auto& c : utf8Cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(Utf8ToAnsiName(c.Utf8), c.Ansi);
    }
    const struct {
        const char* Name;
        std::u16string Utf16;
        String Ansi;
    } utf16Cases[] = {
        {"ASCII and '?'", u"C:\\what?", "C:\\what?"},
        {"Cyrillic", u"Папка", "\xCF\xE0\xEF\xEA\xE0"},
        {"CJK", u"日本", String("\0\0", 2)},
        {"a surrogate pair, once",
         u"a\xD83D\xDE00"
         "b",
         String("a\0b", 3)},
        {"a lone surrogate",
         u"a\xD800"
         "b",
         String("a\0b", 3)},
    };
    for (const auto& c : utf16Cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(Utf16ToAnsiName(c.Utf16), c.Ansi);
    }
}

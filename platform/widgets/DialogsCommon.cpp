#include "platform/widgets/Dialogs.h"

#include "platform/CodePage.h"

std::function<std::optional<std::u16string>(TFileDialog&)> TFileDialog::Interaction = TFileDialog::SystemInteraction;

namespace {

/// The code points of UTF-16 text; a lone surrogate stands for itself.
std::u32string CodePoints(std::u16string_view text) {
    std::u32string points;
    points.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            points += static_cast<char32_t>(0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else
            points += unit;
    }
    return points;
}

} // namespace

String ChosenFileName(std::u16string_view name) {
    String result;
    result.reserve(name.size());
    for (const char32_t character : CodePoints(name)) {
        const char byte = UnicodeToAnsiChar(character);
        // A '?' in place of the character would name another file; a NUL makes every file call refuse the name.
        result += AnsiToUnicodeChar(static_cast<unsigned char>(byte)) == character ? byte : '\0';
    }
    return result;
}

void TFileDialog::SetFileName(const String& fileName) {
    FFileName = fileName;
    FOffered = AnsiToUtf16(fileName);
}

bool TFileDialog::Execute() {
    const std::optional<std::u16string> chosen = Interaction(*this);
    if (!chosen || chosen->empty())
        return false;
    String fileName = ChosenFileName(*chosen);
    // The system's dialog refuses a name longer than it can hand back.
    if (fileName.size() > MaxPath)
        return false;
    FFileName = std::move(fileName);
    FOffered = *chosen;
    return true;
}

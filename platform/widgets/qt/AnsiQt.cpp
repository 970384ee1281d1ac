#include "platform/widgets/qt/AnsiQt.h"

#include "platform/CodePage.h"

QString AnsiToQString(const String& text) {
    if (IsAscii(text))
        return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
    std::u16string units = AnsiToUtf16(text);
    return QString(reinterpret_cast<const QChar*>(units.data()), static_cast<qsizetype>(units.size()));
}

String QStringToAnsi(const QString& text) {
    return Utf16ToAnsi(
        std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())));
}

QString ToCodePage(const QString& text) { return AnsiToQString(QStringToAnsi(text)); }

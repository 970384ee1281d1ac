#include "platform/widgets/qt/Fonts.h"

#include <QApplication>
#include <QByteArray>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QString>
#include <QStringList>

#include <fontconfig/fontconfig.h>

bool IsInstalledFamily(const QString& family) {
    // Qt's own question runs the name through the font configuration's rules first, which costs as much as making a
    // font; the names of the installed families are already in hand. A family from more than one foundry is listed
    // once for each, with the foundry in brackets.
    const QString withFoundry = family + QLatin1String(" [");
    const QStringList installed = QFontDatabase::families();
    for (const QString& name : installed)
        if (name.compare(family, Qt::CaseInsensitive) == 0 || name.startsWith(withFoundry, Qt::CaseInsensitive))
            return true;
    return false;
}

QFont SystemFont() {
    QFont font = QApplication::font();
    font.setFamily(QFontInfo(font).family());
    return font;
}

QString FixedPitchFamilyMatching(const QString& name) {
    FcPattern* pattern = FcPatternCreate();
    // Out of memory, the font configuration makes no pattern: the caller's fallback face is as good an answer.
    if (!pattern)
        return {};
    const QByteArray utf8 = name.toUtf8();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(utf8.constData()));
    FcPatternAddInteger(pattern, FC_SPACING, FC_MONO);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    QString family;
    FcChar8* matched = nullptr;
    // A proportional face has no spacing at all.
    int spacing = FC_PROPORTIONAL;
    if (match && FcPatternGetString(match, FC_FAMILY, 0, &matched) == FcResultMatch &&
        FcPatternGetInteger(match, FC_SPACING, 0, &spacing) == FcResultMatch && spacing >= FC_MONO)
        family = QString::fromUtf8(reinterpret_cast<const char*>(matched));
    if (match)
        FcPatternDestroy(match);
    return family;
}

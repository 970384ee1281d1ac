#include "platform/widgets/qt/Fonts.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QString>
#include <QStringList>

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

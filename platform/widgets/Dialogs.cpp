#include "platform/widgets/Dialogs.h"

#include "platform/widgets/AnsiQt.h"

#include <QFileDialog>
#include <QFileSystemModel>
#include <QSettings>

std::function<std::optional<String>(TFileDialog&)> TFileDialog::Interaction;

namespace {

/// The program keeps no settings: what Qt's file dialog would remember between runs goes nowhere.
void KeepNoSettings() {
    static const bool done = [] {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("/dev/null"));
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("/dev/null"));
        return true;
    }();
    (void)done;
}

/// The entries of a filter as pairs of name and patterns.
QList<std::pair<QString, QStringList>> FilterEntries(const String& filter) {
    const QStringList parts = AnsiToQString(filter).split(QLatin1Char('|'));
    QList<std::pair<QString, QStringList>> entries;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (const QString& pattern : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts))
            patterns.append(pattern.trimmed() == QLatin1String("*.*") ? QStringLiteral("*") : pattern.trimmed());
        entries.append({parts[i], patterns});
    }
    return entries;
}

} // namespace

QStringList QtNameFilters(const String& filter) {
    QStringList filters;
    for (const auto& [name, patterns] : FilterEntries(filter))
        filters.append(name);
    return filters;
}

QStringList QtPatterns(const String& filter) {
    const auto entries = FilterEntries(filter);
    return entries.isEmpty() ? QStringList{QStringLiteral("*")} : entries.front().second;
}

bool TFileDialog::Execute() {
    const std::optional<String> chosen = Interaction ? Interaction(*this) : RunInteractively();
    // The system's dialog refuses a name longer than it can hand back.
    if (!chosen || chosen->empty() || chosen->size() > MaxPath)
        return false;
    FFileName = *chosen;
    return true;
}

std::optional<String> TFileDialog::RunInteractively() {
    KeepNoSettings();
    QFileDialog dialog(nullptr, AnsiToQString(FTitle));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setSizeGripEnabled(true);
    dialog.setDefaultSuffix(QString());
    Configure(dialog);
    const auto entries = FilterEntries(FFilter);
    if (!entries.isEmpty()) {
        dialog.setNameFilters(QtNameFilters(FFilter));
        // Qt reads the patterns from the names, where "*.*" would hide names without a dot; match as the
        // system does instead, and again whenever the user picks another entry.
        auto apply = [&dialog, entries](const QString& name) {
            for (const auto& [entryName, patterns] : entries)
                if (entryName == name)
                    if (auto* model = dialog.findChild<QFileSystemModel*>())
                        model->setNameFilters(patterns);
        };
        QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, apply);
        apply(entries.front().first);
    }
    if (!FFileName.empty())
        dialog.selectFile(AnsiToQString(FFileName));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return QStringToAnsi(dialog.selectedFiles().front());
}

void TOpenDialog::Configure(QFileDialog& dialog) const {
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Any name is taken: a missing file, or a missing folder, makes the load fail afterwards.
    dialog.setFileMode(QFileDialog::AnyFile);
}

void TSaveDialog::Configure(QFileDialog& dialog) const {
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
}

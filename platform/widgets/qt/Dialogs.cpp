#include "platform/widgets/Dialogs.h"

#include "platform/widgets/qt/AnsiQt.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QPointer>
#include <QSettings>
#include <QSplitter>
#include <QStackedWidget>
#include <QStringList>
#include <QTimer>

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

/// Keeps the name as typed when the user picks an entry in the file-type box: Qt's own handler of the pick would
/// put the entry's extension in place of the typed one ("copy.bak" became "copy.*" for "*.*"). The entry's
/// patterns reach the list through filterSelected instead.
void KeepTypedNameOnFilterChange(QFileDialog& dialog) {
    if (auto* box = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo")))
        QObject::disconnect(box, SIGNAL(activated(int)), &dialog, SLOT(_q_useNameFilter(int)));
}

/// Puts the dialog's file views after its other controls, the side bar included, in the order a screen reader walks.
/// Orca, when a key comes while its point of focus is the dialog's window, as right after the dialog comes up, looks
/// for the focused control by visiting the window's objects in that order; the detailed view exposes each file's
/// cells, four objects a file, so that over a large folder the walk to the name field took many seconds, during which
/// no key was echoed. Only the order of the widgets among their siblings changes: their place on screen, which their
/// layouts give, and the keyboard's Tab order stay as they are.
void KeepFileViewsLastForScreenReaders(QFileDialog& dialog) {
    if (auto* views = dialog.findChild<QSplitter*>(QStringLiteral("splitter")))
        views->raise();
    if (auto* pages = dialog.findChild<QStackedWidget*>(QStringLiteral("stackedWidget")))
        if (QWidget* frame = pages->parentWidget(); frame && frame != &dialog)
            frame->raise();
}

/// The name filters of a "name|pattern|..." filter in Qt's form.
QStringList QtNameFilters(const String& filter) {
    QStringList filters;
    for (const auto& [name, patterns] : FilterEntries(filter))
        filters.append(name);
    return filters;
}

/// Gives the window that was active before a dialog, and its control that had the focus, both back once the dialog
/// has gone. Qt 6.4 leaves a parentless dialog's owner inactive in its own sense after the dialog closes, often where
/// a screen reader listens and always where no window manager runs: the editor then lacked the focus, and a screen
/// reader said nothing for the keys that followed.
class TFocusReturn {
public:
    TFocusReturn() : FWindow(QApplication::activeWindow()), FFocus(QApplication::focusWidget()) {}
    ~TFocusReturn() {
        if (!FWindow)
            return;
        FWindow->activateWindow();
        if (FFocus)
            FFocus->setFocus(Qt::ActiveWindowFocusReason);
        // Again once the window system has told of the dialog's end, which comes after it and may take the
        // activation away again.
        QTimer::singleShot(0, FWindow, [window = FWindow, focus = FFocus] {
            if (!window || QApplication::activeModalWidget() || QApplication::activePopupWidget())
                return;
            if (!window->isActiveWindow())
                window->activateWindow();
            if (focus && !focus->hasFocus())
                focus->setFocus(Qt::ActiveWindowFocusReason);
        });
    }
    TFocusReturn(const TFocusReturn&) = delete;
    TFocusReturn& operator=(const TFocusReturn&) = delete;

private:
    QPointer<QWidget> FWindow;
    QPointer<QWidget> FFocus;
};

} // namespace

std::optional<std::u16string> TFileDialog::SystemInteraction(TFileDialog& fileDialog) {
    KeepNoSettings();
    // Made first, so that it acts as the dialog has gone.
    const TFocusReturn focusReturn;
    QFileDialog dialog(nullptr, AnsiToQString(fileDialog.FTitle));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setSizeGripEnabled(true);
    dialog.setDefaultSuffix(QString());
    KeepFileViewsLastForScreenReaders(dialog);
    if (fileDialog.Kind() == fdOpen) {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        // Any name is taken: a missing file, or a missing folder, makes the load fail afterwards.
        dialog.setFileMode(QFileDialog::AnyFile);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    }
    const auto entries = FilterEntries(fileDialog.FFilter);
    if (!entries.isEmpty()) {
        dialog.setNameFilters(QtNameFilters(fileDialog.FFilter));
        // Qt reads the patterns from the names, where "*.*" would hide names without a dot; match as the
        // system does instead, and again whenever the user picks another entry.
        auto apply = [&dialog, entries](const QString& name) {
            for (const auto& [entryName, patterns] : entries)
                if (entryName == name)
                    if (auto* model = dialog.findChild<QFileSystemModel*>())
                        model->setNameFilters(patterns);
        };
        KeepTypedNameOnFilterChange(dialog);
        QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, apply);
        apply(entries.front().first);
    }
    if (!fileDialog.FOffered.empty())
        dialog.selectFile(QString::fromStdU16String(fileDialog.FOffered));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().front().toStdU16String();
}

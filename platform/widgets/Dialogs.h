#pragma once

#include "platform/AnsiString.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QFileDialog;

/// A file dialog: the system's choice of a file name, modal to all of the program's windows.
class TFileDialog : public QObject {
    Q_OBJECT

public:
    /// The longest full name the dialog gives back; a longer one counts as a cancel.
    static constexpr std::size_t MaxPath = 260;

    explicit TFileDialog(QObject* owner) : QObject(owner) {}

    const String& Title() const { return FTitle; }
    void SetTitle(const String& title) { FTitle = title; }
    /// Entries "name|pattern" joined by "|"; a pattern "*.*" matches every name, with a dot or without.
    const String& Filter() const { return FFilter; }
    void SetFilter(const String& filter) { FFilter = filter; }
    /// The full name chosen last, as ChosenFileName gives it.
    const String& FileName() const { return FFileName; }
    void SetFileName(const String& fileName);
    /// The name that the dialog offers when it opens: the last one chosen, as the user chose it, or the one set.
    const QString& OfferedName() const { return FOffered; }

    /// Shows the dialog; true, with FileName set, when a name was chosen.
    bool Execute();

    /// Replaces the interactive part (tests): it gets the dialog and gives the name chosen, or none for a cancel.
    static std::function<std::optional<QString>(TFileDialog& dialog)> Interaction;

protected:
    virtual void Configure(QFileDialog& dialog) const = 0;

private:
    std::optional<QString> RunInteractively();

    String FTitle;
    String FFilter;
    String FFileName;
    QString FOffered;
};

/// Puts a test's own interaction in place of the dialogs' for its lifetime, restoring the previous one after.
class TScopedFileDialogInteraction {
public:
    explicit TScopedFileDialogInteraction(decltype(TFileDialog::Interaction) interaction)
        : FSaved(std::move(TFileDialog::Interaction)) {
        TFileDialog::Interaction = std::move(interaction);
    }
    ~TScopedFileDialogInteraction() { TFileDialog::Interaction = std::move(FSaved); }
    TScopedFileDialogInteraction(const TScopedFileDialogInteraction&) = delete;
    TScopedFileDialogInteraction& operator=(const TScopedFileDialogInteraction&) = delete;

private:
    decltype(TFileDialog::Interaction) FSaved;
};

/// The choice of a file to open; the name need not exist, nor its folder.
class TOpenDialog : public TFileDialog {
    Q_OBJECT

public:
    using TFileDialog::TFileDialog;

protected:
    void Configure(QFileDialog& dialog) const override;
};

/// The choice of a file to save to; an existing file is taken without a question.
class TSaveDialog : public TFileDialog {
    Q_OBJECT

public:
    using TFileDialog::TFileDialog;

protected:
    void Configure(QFileDialog& dialog) const override;
};

/// A chosen name as ANSI text, unchanged; each character the code page lacks becomes a NUL, which no file name holds.
String ChosenFileName(const QString& name);
/// The name filters of a "name|pattern|..." filter in Qt's form, each pattern "*.*" widened to "*".
QStringList QtNameFilters(const String& filter);
/// The patterns of a "name|pattern|..." filter's first entry as Qt matches them.
QStringList QtPatterns(const String& filter);

#pragma once

#include "platform/AnsiString.h"
#include "platform/ScopedOverride.h"
#include "platform/widgets/Component.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

/// Which of the system's file dialogs a dialog shows.
enum TFileDialogKind { fdOpen, fdSave };

/// A file dialog: the system's choice of a file name, modal to all of the program's windows.
class TFileDialog : public TComponent {
public:
    /// The longest full name the dialog gives back; a longer one counts as a cancel.
    static constexpr std::size_t MaxPath = 260;

    using TComponent::TComponent;

    /// The dialog's caption.
    void SetTitle(const String& title) { FTitle = title; }
    /// Entries "name|pattern" joined by "|"; a pattern "*.*" matches every name, with a dot or without.
    void SetFilter(const String& filter) { FFilter = filter; }
    /// The full name chosen last, as Utf16ToAnsiName gives it.
    const String& FileName() const { return FFileName; }
    void SetFileName(const String& fileName);
    /// The name that the dialog offers when it opens, in UTF-16: the last one chosen, as the user chose it, or the
    /// one set.
    const std::u16string& OfferedName() const { return FOffered; }
    /// Which dialog it is.
    virtual TFileDialogKind Kind() const = 0;

    /// Shows the dialog; true, with FileName set, when a name was chosen.
    bool Execute();

    /// The interactive part: it gets the dialog and gives the name chosen in UTF-16, or none for a cancel; the
    /// system's dialog, unless a test put another in its place through a TScopedOverride.
    static std::function<std::optional<std::u16string>(TFileDialog& dialog)> Interaction;
    /// The back end's dialog for fileDialog, shown modal: the interaction that Interaction holds from the start.
    static std::optional<std::u16string> SystemInteraction(TFileDialog& fileDialog);

private:
    String FTitle;
    String FFilter;
    String FFileName;
    std::u16string FOffered;
};

/// The choice of a file to open; the name need not exist, nor its folder.
class TOpenDialog : public TFileDialog {
public:
    using TFileDialog::TFileDialog;
    /// The open dialog.
    TFileDialogKind Kind() const override { return fdOpen; }
};

/// The choice of a file to save to; an existing file is taken without a question.
class TSaveDialog : public TFileDialog {
public:
    using TFileDialog::TFileDialog;
    /// The save dialog.
    TFileDialogKind Kind() const override { return fdSave; }
};

#pragma once

#include "platform/AnsiString.h"
#include "platform/widgets/Dialogs.h"
#include "platform/widgets/Form.h"
#include "platform/widgets/Memo.h"
#include "platform/widgets/Menus.h"
#include "platform/widgets/StatusBar.h"

#include <memory>

class TEditorText;
class TStatusLine;

/// The main window: the editor with the hosts file's text, the status bar and the menu bar.
class TMainForm : public TForm {
public:
    TMemo* HostsMemo;
    TStatusBar* StatusBar;
    TMainMenu* MainMenu;
    TMenuItem* N1;
    TMenuItem* N2;
    TOpenDialog* OpenDialog;
    TSaveDialog* SaveDialog;
    TMenuItem* N3;
    TMenuItem* N4;
    TMenuItem* N5;

    /// Builds the window from its description, then finds the hosts file and loads it.
    explicit TMainForm(TComponent* Owner);
    ~TMainForm() override;

    /// Save: the editor's text over the hosts file.
    void N2Click(TObject* Sender);
    /// Open copy.
    void N4Click(TObject* Sender);
    /// Save copy.
    void N5Click(TObject* Sender);
    /// About.
    void N1Click(TObject* Sender);

private:
    void CreateFrame();
    void CreateMemo();
    void CreateStatusBar();
    void CreateMenu();
    void CreateDialogs();
    void BindDocument();

    std::unique_ptr<TEditorText> FEditorText;
    std::unique_ptr<TStatusLine> FStatusLine;
};

/// The one main window.
extern TMainForm* MainForm;
/// The hosts file's full path, set once when the main window is created.
extern String HostsPath;

/// Open copy: loads the file chosen in OpenDialog into the editor; HostsPath stays as it was.
void OpenBackup();
/// Save copy: writes the editor's text to the file chosen in SaveDialog.
void SaveBackup();

/// Loads a file into the editor, with the wait cursor showing meanwhile; true on success.
bool LoadFile(const String& fileName);
/// Saves the editor's text to a file, with the wait cursor showing meanwhile; true on success.
bool SaveFile(const String& fileName);

#include "ui/Main.h"

#include "document/DocumentViews.h"
#include "document/HostsLocation.h"
#include "document/StatusMessages.h"
#include "document/TextFiles.h"
#include "platform/CodePage.h"
#include "platform/widgets/Cursors.h"
#include "platform/widgets/MessageBox.h"

#include <memory>
#include <utility>

TMainForm* MainForm = nullptr;
String HostsPath;

namespace {

/// A new text for the editor as the document builds it.
class TMemoIncomingText : public TIncomingText {
public:
    explicit TMemoIncomingText(std::unique_ptr<TMemo::TNewText> text) : FText(std::move(text)) {}
    bool Append(std::string_view part) override { return FText->Append(part); }
    bool Commit() override { return FText->Commit(); }

private:
    std::unique_ptr<TMemo::TNewText> FText;
};

/// The editor's text as the document sees it.
class TMemoText : public TEditorText {
public:
    explicit TMemoText(TMemo& memo) : FMemo(memo) {}
    std::string_view TextBytes(String& storage) const override { return FMemo.TextBytes(storage); }
    std::size_t TextCapacity() const override { return TMemo::Capacity; }
    std::unique_ptr<TIncomingText> IncomingText(std::size_t length) override {
        return std::make_unique<TMemoIncomingText>(FMemo.NewText(length));
    }
    bool WholeTextRemovedSinceSet() const override { return FMemo.WholeTextRemovedSinceSet(); }

private:
    TMemo& FMemo;
};

/// The status bar's one text as the document sees it.
class TStatusBarLine : public TStatusLine {
public:
    explicit TStatusBarLine(TStatusBar& bar) : FBar(bar) {}
    void SetStatusText(const String& text) override { FBar.SetSimpleText(text); }

private:
    TStatusBar& FBar;
};

} // namespace

bool LoadFile(const String& fileName) {
    TWaitCursor wait;
    return LoadFileToMemo(fileName);
}

bool SaveFile(const String& fileName) {
    TWaitCursor wait;
    return SaveMemoToFile(fileName);
}

TMainForm::TMainForm(TComponent* Owner) : TForm(Owner) {
    CreateFrame();
    CreateMemo();
    CreateStatusBar();
    CreateMenu();
    CreateDialogs();
    BindDocument();

    HostsPath = GetHostsFileName();
    LoadFile(HostsPath);
}

TMainForm::~TMainForm() {
    if (BoundEditor() == FEditorText.get())
        BindDocumentViews(nullptr, nullptr);
}

void TMainForm::CreateFrame() {
    SetCaption("Plomrik");
    SetColor(clBtnFace);
    SetFont({"MS Sans Serif", 11, clWindowText});
    SetClientSize(570, 440);
    SetPosition(poScreenCenter);
}

void TMainForm::CreateMemo() {
    HostsMemo = new TMemo(this);
    Place(HostsMemo, Bounds(0, 0, 570, 417), akLeft | akTop | akRight | akBottom);
    HostsMemo->SetFocus();
}

void TMainForm::CreateStatusBar() {
    StatusBar = new TStatusBar(this);
    AlignBottom(StatusBar, 19);
}

void TMainForm::CreateMenu() {
    MainMenu = new TMainMenu(this);
    N2 = new TMenuItem(this);
    N2->SetCaption(AnsiText(u8"Сохранить"));
    N2->OnClick = [this](TObject* sender) { N2Click(sender); };
    N3 = new TMenuItem(this);
    N3->SetCaption(AnsiText(u8"Резервирование"));
    N4 = new TMenuItem(this);
    N4->SetCaption(AnsiText(u8"Открыть копию"));
    N4->OnClick = [this](TObject* sender) { N4Click(sender); };
    N5 = new TMenuItem(this);
    N5->SetCaption(AnsiText(u8"Сохранить копию"));
    N5->OnClick = [this](TObject* sender) { N5Click(sender); };
    N3->Add(N4);
    N3->Add(N5);
    N1 = new TMenuItem(this);
    N1->SetCaption(AnsiText(u8"О программе..."));
    N1->OnClick = [this](TObject* sender) { N1Click(sender); };
    MainMenu->Add(N2);
    MainMenu->Add(N3);
    MainMenu->Add(N1);
    SetMenu(MainMenu);
}

void TMainForm::CreateDialogs() {
    const String filter = AnsiText(u8"Файлы (*.*)|*.*");
    OpenDialog = new TOpenDialog(this);
    OpenDialog->SetFilter(filter);
    OpenDialog->SetTitle(AnsiText(u8"Открытие файла резервной копии"));
    SaveDialog = new TSaveDialog(this);
    SaveDialog->SetFilter(filter);
    SaveDialog->SetTitle(AnsiText(u8"Сохранение файла резервной копии"));
}

void TMainForm::BindDocument() {
    FEditorText = std::make_unique<TMemoText>(*HostsMemo);
    FStatusLine = std::make_unique<TStatusBarLine>(*StatusBar);
    BindDocumentViews(FEditorText.get(), FStatusLine.get());
}

void TMainForm::N2Click(TObject*) { SaveFile(HostsPath); }

void TMainForm::N4Click(TObject*) { OpenBackup(); }

void TMainForm::N5Click(TObject*) { SaveBackup(); }

void TMainForm::N1Click(TObject*) {
    ShowMessageBox(AnsiText(u8"О программе..."),
                   AnsiText(u8"Программа-редактор файла hosts для Windows NT\nНе забывайте делать резервные копии!"));
}

void OpenBackup() {
    if (!MainForm->OpenDialog->Execute())
        return;
    // The success replaces the load's own message; a failure leaves the load's message standing.
    if (LoadFile(MainForm->OpenDialog->FileName()))
        ShowStatus(MsgBackupOpened());
}

void SaveBackup() {
    if (!MainForm->SaveDialog->Execute())
        return;
    if (SaveFile(MainForm->SaveDialog->FileName()))
        ShowStatus(MsgBackupCreated());
}

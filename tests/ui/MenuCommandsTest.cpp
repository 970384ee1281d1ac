#include "document/StatusMessages.h"
#include "platform/CodePage.h"
#include "platform/widgets/AnsiQt.h"
#include "tests/support/Locales.h"
#include "tests/ui/MainFormFixture.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <optional>
#include <vector>

#include <sys/stat.h>

namespace {

/// Answers the file dialogs in place of the user, noting the name each one offered when it opened.
class TDialogAnswers {
public:
    struct TAsked {
        TFileDialog* Dialog;
        std::string Offered;
    };
    std::vector<TAsked> Asked;
    /// The names chosen, in UTF-8 as the user types them; none for a cancel.
    std::vector<std::optional<std::string>> Answers;

private:
    TScopedFileDialogInteraction FInteraction{[this](TFileDialog& dialog) -> std::optional<QString> {
        Asked.push_back({&dialog, dialog.OfferedName().toStdString()});
        if (Answers.empty())
            return std::nullopt;
        std::optional<std::string> answer = Answers.front();
        Answers.erase(Answers.begin());
        if (!answer)
            return std::nullopt;
        return QString::fromStdString(*answer);
    }};
};

class MenuCommandsTest : public TMainFormFixture {
protected:
    void SetUp() override { WriteHosts("127.0.0.1 localhost\r\n"); }

    static void Choose(TMenuItem* item) { item->Action()->trigger(); }

    /// Presses Alt with a letter in the editor, as a user reaching the menu bar does.
    static void PressAlt(TMainForm& form, const QString& letter) {
        QTest::sendKeyEvent(QTest::Click, form.HostsMemo, Qt::Key(letter.toUpper().front().unicode()), letter,
                            Qt::AltModifier);
    }

    TDialogAnswers Dialogs;
};

/// Runs check on the first modal file dialog that opens, from inside its own event loop.
void OnFileDialog(std::function<void(QFileDialog&)> check) {
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, [timer, check] {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            check(*dialog);
        }
    });
    timer->start(10);
}

QStringList ShownNames(QFileDialog& dialog) {
    QStringList names;
    auto* view = dialog.findChild<QAbstractItemView*>("listView");
    if (!view || !view->model())
        return names;
    const QModelIndex root = view->rootIndex();
    for (int row = 0; row < view->model()->rowCount(root); ++row)
        names.append(view->model()->index(row, 0, root).data().toString());
    return names;
}

QStringList FilesUnder(const std::string& folder) {
    QStringList files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        files.append(QString::fromStdString(entry.path().string()));
    return files;
}

} // namespace

TEST_F(MenuCommandsTest, SaveWritesTheEditorsTextOverTheHostsFile) {
    TMainForm& form = CreateWindow();
    // ASCII is written from the editor's own buffer, any other text from its conversion to the code page.
    const String texts[] = {"10.0.0.1 router\r\n127.0.0.1 localhost", "# \xD0\xEE\xF3\xF2\xE5\xF0\r\n10.0.0.1 router\r\n", ""};
    for (const String& text : texts) {
        SCOPED_TRACE(testing::PrintToString(text));
        ASSERT_TRUE(form.HostsMemo->SetText(text));
        Choose(form.N2);
        EXPECT_EQ(ReadBytes(HostsFile()), text);
        EXPECT_EQ(form.HostsMemo->Text(), text);
        EXPECT_EQ(form.StatusBar->SimpleText(), Stamped(MsgChangesSaved()));
    }
    EXPECT_TRUE(Dialogs.Asked.empty());
}

TEST_F(MenuCommandsTest, OpenCopyThenSavePutsTheCopyOverTheHostsFileWithCrLf) {
    TMainForm& form = CreateWindow();
    const String hostsPath = HostsPath;
    WriteBytes(Drive.File("backup"), "0.0.0.0 ads.example\n127.0.0.1 localhost\n");
    Dialogs.Answers = {Drive.File("backup")};
    Choose(form.N4);
    EXPECT_EQ(form.StatusBar->SimpleText(), Stamped(MsgBackupOpened()));
    EXPECT_EQ(HostsPath, hostsPath);
    Choose(form.N2);
    EXPECT_EQ(ReadBytes(HostsFile()), "0.0.0.0 ads.example\r\n127.0.0.1 localhost\r\n");
    EXPECT_EQ(ReadBytes(Drive.File("backup")), "0.0.0.0 ads.example\n127.0.0.1 localhost\n");
}

TEST_F(MenuCommandsTest, SaveRefusesATextThatItsLoadCutShortAtANulUntilAWholeTextIsLoaded) {
    // A UTF-16 hosts file shows its first bytes only; saved over itself, it would lose the rest.
    const std::string utf16("\xFF\xFE"
                            "1\0\r\0\n\0",
                            8);
    WriteHosts(utf16);
    TMainForm& form = CreateWindow();
    EXPECT_EQ(form.HostsMemo->Text(), "\xFF\xFE"
                                      "1");
    Choose(form.N2);
    EXPECT_EQ(form.StatusBar->SimpleText(), Stamped(MsgSaveFailed()));
    EXPECT_EQ(ReadBytes(HostsFile()), utf16);

    // Save copy writes what the editor shows, and the cut text stays refused over the hosts file.
    Dialogs.Answers = {Drive.File("copy")};
    Choose(form.N5);
    EXPECT_EQ(ReadBytes(Drive.File("copy")), "\xFF\xFE"
                                             "1");
    Choose(form.N2);
    EXPECT_EQ(ReadBytes(HostsFile()), utf16);

    // Once a whole text is loaded, Save puts it in place.
    WriteBytes(Drive.File("backup"), "127.0.0.1 localhost\r\n");
    Dialogs.Answers = {Drive.File("backup")};
    Choose(form.N4);
    Choose(form.N2);
    EXPECT_EQ(form.StatusBar->SimpleText(), Stamped(MsgChangesSaved()));
    EXPECT_EQ(ReadBytes(HostsFile()), "127.0.0.1 localhost\r\n");
}

TEST_F(MenuCommandsTest, OpenCopyOfAMissingFileLeavesTheLoadsFailureAndTheEditor) {
    TMainForm& form = CreateWindow();
    Dialogs.Answers = {Drive.File("no folder/backup")};
    Choose(form.N4);
    EXPECT_EQ(form.StatusBar->SimpleText(), Stamped(MsgOpenFailed()));
    EXPECT_EQ(form.HostsMemo->Text(), "127.0.0.1 localhost\r\n");
}

TEST_F(MenuCommandsTest, SaveCopyIntoAReadOnlyFileLeavesTheSavesFailureAndTheFile) {
    TMainForm& form = CreateWindow();
    WriteBytes(Drive.File("backup"), "old copy");
    chmod(Drive.File("backup").c_str(), 0444);
    Dialogs.Answers = {Drive.File("backup")};
    Choose(form.N5);
    EXPECT_EQ(form.StatusBar->SimpleText(), Stamped(MsgSaveFailed()));
    EXPECT_EQ(ReadBytes(Drive.File("backup")), "old copy");
}

TEST_F(MenuCommandsTest, CancellingEitherDialogChangesNothing) {
    TMainForm& form = CreateWindow();
    ShowStatus("before");
    ASSERT_TRUE(form.HostsMemo->SetText("edited"));
    for (TMenuItem* item : {form.N4, form.N5}) {
        Choose(item);
        EXPECT_EQ(form.HostsMemo->Text(), "edited");
        EXPECT_EQ(form.StatusBar->SimpleText(), Stamped("before"));
    }
    ASSERT_EQ(Dialogs.Asked.size(), 2u);
    EXPECT_EQ(Dialogs.Asked[0].Dialog, form.OpenDialog);
    EXPECT_EQ(Dialogs.Asked[1].Dialog, form.SaveDialog);
    EXPECT_EQ(ReadBytes(HostsFile()), "127.0.0.1 localhost\r\n");
}

TEST_F(MenuCommandsTest, SaveCopyOverwritesWithoutAQuestionAndSaveStillWritesTheHostsFile) {
    TMainForm& form = CreateWindow();
    WriteBytes(Drive.File("backup"), "an older, longer copy of the hosts file\r\n");
    ASSERT_TRUE(form.HostsMemo->SetText("copy\r\n"));
    Dialogs.Answers = {Drive.File("backup")};
    Choose(form.N5);
    EXPECT_EQ(form.StatusBar->SimpleText(), Stamped(MsgBackupCreated()));
    EXPECT_EQ(ReadBytes(Drive.File("backup")), "copy\r\n");

    ASSERT_TRUE(form.HostsMemo->SetText("hosts\r\n"));
    Choose(form.N2);
    EXPECT_EQ(ReadBytes(HostsFile()), "hosts\r\n");
    EXPECT_EQ(ReadBytes(Drive.File("backup")), "copy\r\n");
}

TEST_F(MenuCommandsTest, EachDialogOffersItsOwnLastName) {
    TMainForm& form = CreateWindow();
    Dialogs.Answers = {Drive.File("a"), Drive.File("b"), std::nullopt, std::nullopt};
    Choose(form.N4);
    Choose(form.N5);
    Choose(form.N4);
    Choose(form.N5);
    ASSERT_EQ(Dialogs.Asked.size(), 4u);
    EXPECT_EQ(Dialogs.Asked[0].Offered, "");
    EXPECT_EQ(Dialogs.Asked[1].Offered, "");
    EXPECT_EQ(Dialogs.Asked[2].Offered, Drive.File("a"));
    EXPECT_EQ(Dialogs.Asked[3].Offered, Drive.File("b"));
}

TEST_F(MenuCommandsTest, ANameLongerThanTheSystemTakesCountsAsACancel) {
    TMainForm& form = CreateWindow();
    Dialogs.Answers = {Drive.Path() + "/" + std::string(TFileDialog::MaxPath, 'n')};
    Choose(form.N5);
    EXPECT_EQ(form.SaveDialog->FileName(), "");
    EXPECT_EQ(form.StatusBar->SimpleText(), Stamped(MsgFileOpened()));
}

TEST_F(MenuCommandsTest, AboutShowsItsNoteWithoutTouchingTheWindowOrTheStatusLine) {
    TMainForm& form = ShowWindow();
    const String status = form.StatusBar->SimpleText();
    Choose(form.N1);
    QMessageBox* box = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* candidate = qobject_cast<QMessageBox*>(window); candidate && candidate->isVisible())
            box = candidate;
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowTitle(), QString::fromUtf8("О программе..."));
    EXPECT_EQ(box->text(), QString::fromUtf8("Программа-редактор файла hosts для Windows NT\n"
                                             "Не забывайте делать резервные копии!"));
    ASSERT_EQ(box->buttons().size(), 1);
    EXPECT_EQ(box->icon(), QMessageBox::NoIcon);
    EXPECT_EQ(box->parentWidget(), nullptr);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(form.StatusBar->SimpleText(), status);
    box->close();
}

TEST_F(MenuCommandsTest, AltWithAFirstLetterReachesTheMenu) {
    TMainForm& form = ShowWindow();
    ASSERT_TRUE(form.HostsMemo->SetText("by keyboard\r\n"));
    PressAlt(form, QString::fromUtf8("с"));
    EXPECT_EQ(ReadBytes(HostsFile()), "by keyboard\r\n");
    EXPECT_EQ(form.HostsMemo->Text(), "by keyboard\r\n");

    struct TCase {
        const char* Letter;
        TFileDialog* Dialog;
    } cases[] = {{"о", form.OpenDialog}, {"с", form.SaveDialog}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Letter);
        Dialogs.Asked.clear();
        PressAlt(form, QString::fromUtf8("р"));
        QWidget* popup = QApplication::activePopupWidget();
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup, form.N3->SubMenu());
        QTest::sendKeyEvent(QTest::Click, popup, Qt::Key(0), QString::fromUtf8(c.Letter), Qt::NoModifier);
        ASSERT_EQ(Dialogs.Asked.size(), 1u);
        EXPECT_EQ(Dialogs.Asked[0].Dialog, c.Dialog);
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    }
}

TEST_F(MenuCommandsTest, AChosenNameIsKeptExactlyAndEveryCharacterTheCodePageLacksBecomesANul) {
    struct TCase {
        const char* Name;
        String FileName;
    } cases[] = {
        {"copy.txt", "copy.txt"},          {"копия", "\xEA\xEE\xEF\xE8\xFF"}, {"what?.txt", "what?.txt"},
        {"€ and \u0098", "\x88 and \x98"}, {"dir\\name", "dir\\name"},        {"café.txt", String("caf\0.txt", 8)},
        {"日本", String("\0\0", 2)},       {"😀 copy", String("\0 copy", 6)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(ChosenFileName(QString::fromUtf8(c.Name)), c.FileName);
    }
    const QChar loneSurrogate(0xD800);
    EXPECT_EQ(ChosenFileName(QString(loneSurrogate) + "x"), String("\0x", 2));
}

TEST_F(MenuCommandsTest, ANameTheCodePageCannotHoldFailsOpenAndSaveCopyAndTouchesNoOtherFile) {
    TMainForm& form = CreateWindow();
    // The names that a '?' in place of the missing character would reach.
    WriteBytes(Drive.File("caf?.txt"), "not this one\r\n");
    WriteBytes(Drive.File("??.txt"), "nor this one\r\n");
    WriteBytes(Drive.File("café.txt"), "unreachable\r\n");
    const QStringList before = FilesUnder(Drive.Path());
    for (const char* name : {"café.txt", "日本.txt", "😀.txt"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(form.HostsMemo->SetText("edited\r\n"));
        Dialogs.Answers = {Drive.File(name)};
        Choose(form.N4);
        EXPECT_EQ(form.StatusBar->SimpleText(), Stamped(MsgOpenFailed()));
        EXPECT_EQ(form.HostsMemo->Text(), "edited\r\n");

        Dialogs.Answers = {Drive.File(name)};
        Choose(form.N5);
        EXPECT_EQ(form.StatusBar->SimpleText(), Stamped(MsgSaveFailed()));
        EXPECT_EQ(FilesUnder(Drive.Path()), before);
        EXPECT_EQ(ReadBytes(Drive.File("caf?.txt")), "not this one\r\n");
        EXPECT_EQ(ReadBytes(Drive.File("café.txt")), "unreachable\r\n");

        // Each dialog offers the name again as it was typed.
        Dialogs.Answers = {std::nullopt, std::nullopt};
        Dialogs.Asked.clear();
        Choose(form.N4);
        Choose(form.N5);
        ASSERT_EQ(Dialogs.Asked.size(), 2u);
        EXPECT_EQ(Dialogs.Asked[0].Offered, Drive.File(name));
        EXPECT_EQ(Dialogs.Asked[1].Offered, Drive.File(name));
    }
}

TEST_F(MenuCommandsTest, ACyrillicNameIsSavedAndOpenedUnderThatName) {
    TMainForm& form = CreateWindow();
    ASSERT_TRUE(form.HostsMemo->SetText("10.0.0.1 router\r\n"));
    Dialogs.Answers = {Drive.File("копия hosts")};
    Choose(form.N5);
    EXPECT_EQ(form.StatusBar->SimpleText(), Stamped(MsgBackupCreated()));
    EXPECT_EQ(ReadBytes(Drive.File("копия hosts")), "10.0.0.1 router\r\n");

    ASSERT_TRUE(form.HostsMemo->SetText(""));
    Dialogs.Answers = {Drive.File("копия hosts")};
    Choose(form.N4);
    EXPECT_EQ(form.StatusBar->SimpleText(), Stamped(MsgBackupOpened()));
    EXPECT_EQ(form.HostsMemo->Text(), "10.0.0.1 router\r\n");
}

TEST_F(MenuCommandsTest, ANameWithABackslashReachesTheLoadAndSaveAsTheDialogGaveIt) {
    TMainForm& form = CreateWindow();
    const std::string name = Drive.File("a\\b");
    for (TMenuItem* item : {form.N4, form.N5}) {
        Dialogs.Answers = {name};
        Choose(item);
    }
    EXPECT_EQ(form.OpenDialog->FileName(), name);
    EXPECT_EQ(form.SaveDialog->FileName(), name);
}

TEST_F(MenuCommandsTest, SaveAndOpenCopyUseTheFileWhoseNameHoldsTheBackslash) {
    TMainForm& form = CreateWindow();
    // The file that reading "\\" as a folder separator would reach instead.
    std::filesystem::create_directories(Drive.File("a"));
    WriteBytes(Drive.File("a/b"), "other\r\n");
    ASSERT_TRUE(form.HostsMemo->SetText("copy\r\n"));
    Dialogs.Answers = {Drive.File("a\\b")};
    Choose(form.N5);
    EXPECT_EQ(form.StatusBar->SimpleText(), Stamped(MsgBackupCreated()));
    ASSERT_TRUE(std::filesystem::exists(Drive.File("a\\b")));
    EXPECT_EQ(ReadBytes(Drive.File("a\\b")), "copy\r\n");
    EXPECT_EQ(ReadBytes(Drive.File("a/b")), "other\r\n");

    WriteBytes(Drive.File("a\\b"), "backslash copy\r\n");
    Dialogs.Answers = {Drive.File("a\\b")};
    Choose(form.N4);
    EXPECT_EQ(form.StatusBar->SimpleText(), Stamped(MsgBackupOpened()));
    EXPECT_EQ(form.HostsMemo->Text(), "backslash copy\r\n");
}

TEST_F(MenuCommandsTest, AnInteractionPutInPlaceGoesWithItsScope) {
    TMainForm& form = CreateWindow();
    {
        TScopedFileDialogInteraction inner([](TFileDialog&) { return std::optional<QString>("inner"); });
        EXPECT_TRUE(form.OpenDialog->Execute());
        EXPECT_EQ(form.OpenDialog->FileName(), "inner");
    }
    // The fixture's answers again, not the real dialog, which would wait for a user.
    ASSERT_TRUE(TFileDialog::Interaction);
    EXPECT_FALSE(form.OpenDialog->Execute());
    EXPECT_EQ(Dialogs.Asked.size(), 1u);
}

TEST_F(MenuCommandsTest, AltWithTheDropDownsLetterHighlightsItsFirstItemSoThatEnterRunsIt) {
    TMainForm& form = ShowWindow();
    PressAlt(form, QString::fromUtf8("р"));
    auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup, form.N3->SubMenu());
    EXPECT_EQ(popup->activeAction(), form.N4->Action());
    QTest::keyClick(popup, Qt::Key_Return);
    ASSERT_EQ(Dialogs.Asked.size(), 1u);
    EXPECT_EQ(Dialogs.Asked[0].Dialog, form.OpenDialog);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

class RealFileDialogTest : public MenuCommandsTest {
protected:
    /// Types a name into the dialog's name box and presses Enter.
    static void TypeName(QFileDialog& dialog, const std::string& name) {
        auto* edit = dialog.findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(edit, nullptr);
        edit->setText(QString::fromStdString(name));
        QTest::keyClick(edit, Qt::Key_Return);
    }

    TScopedFileDialogInteraction RealDialogs{nullptr};
};

TEST_F(RealFileDialogTest, TheDialogsAreTitledAndListEveryFileWithTheirFilter) {
    TMainForm& form = CreateWindow();
    WriteBytes(Drive.File("hosts"), "x");
    WriteBytes(Drive.File("copy.txt"), "x");
    form.OpenDialog->SetFileName(Drive.File("copy.txt"));
    QStringList shown, filters;
    QString title;
    bool modal = false, resizable = false;
    OnFileDialog([&](QFileDialog& dialog) {
        title = dialog.windowTitle();
        filters = dialog.nameFilters();
        modal = dialog.windowModality() == Qt::ApplicationModal;
        resizable = dialog.isSizeGripEnabled();
        // The folder is read in the background; wait until its files are listed.
        EXPECT_TRUE(QTest::qWaitFor([&] { return (shown = ShownNames(dialog)).contains("hosts"); }));
        dialog.reject();
    });
    EXPECT_FALSE(form.OpenDialog->Execute());
    EXPECT_EQ(title, QString::fromUtf8("Открытие файла резервной копии"));
    EXPECT_EQ(filters, QStringList{QString::fromUtf8("Файлы (*.*)")});
    EXPECT_TRUE(modal);
    EXPECT_TRUE(resizable);
    EXPECT_TRUE(shown.contains("hosts")) << shown.join(", ").toStdString();
    EXPECT_TRUE(shown.contains("copy.txt")) << shown.join(", ").toStdString();
}

TEST_F(RealFileDialogTest, ATypedNameIsTakenAndACancelTakesNone) {
    TTempDir home;
    TVariableRestorer homeVariable("HOME");
    homeVariable.Set(home.Path().c_str());
    TMainForm& form = CreateWindow();

    const std::string typed = Drive.File("no folder/new copy");
    OnFileDialog([&](QFileDialog& dialog) {
        auto* edit = dialog.findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(edit, nullptr);
        edit->setText(QString::fromStdString(typed));
        QTest::keyClick(edit, Qt::Key_Return);
    });
    EXPECT_TRUE(form.OpenDialog->Execute());
    EXPECT_EQ(form.OpenDialog->FileName(), typed);

    OnFileDialog([&](QFileDialog& dialog) {
        auto* edit = dialog.findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(edit, nullptr);
        // The name chosen last is offered again (whole, as its folder does not exist).
        EXPECT_TRUE(edit->text().endsWith("new copy")) << edit->text().toStdString();
        dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
    });
    EXPECT_FALSE(form.OpenDialog->Execute());
    EXPECT_EQ(form.OpenDialog->FileName(), typed);

    // The save dialog takes an existing file without asking.
    WriteBytes(Drive.File("existing"), "old");
    OnFileDialog([&](QFileDialog& dialog) {
        dialog.findChild<QLineEdit*>("fileNameEdit")->setText(QString::fromStdString(Drive.File("existing")));
        QTest::keyClick(dialog.findChild<QLineEdit*>("fileNameEdit"), Qt::Key_Return);
    });
    EXPECT_TRUE(form.SaveDialog->Execute());
    EXPECT_EQ(form.SaveDialog->FileName(), Drive.File("existing"));

    delete MainForm;
    MainForm = nullptr;
    EXPECT_TRUE(FilesUnder(home.Path()).isEmpty()) << FilesUnder(home.Path()).join(", ").toStdString();
}

TEST_F(RealFileDialogTest, ATypedNameOutsideTheCodePageFailsSaveCopyAndIsOfferedAgainAsTyped) {
    TMainForm& form = CreateWindow();
    const QStringList before = FilesUnder(Drive.Path());
    OnFileDialog([&](QFileDialog& dialog) { TypeName(dialog, Drive.File("café.txt")); });
    Choose(form.N5);
    EXPECT_EQ(form.StatusBar->SimpleText(), Stamped(MsgSaveFailed()));
    EXPECT_EQ(FilesUnder(Drive.Path()), before);

    QString offered;
    OnFileDialog([&](QFileDialog& dialog) {
        offered = dialog.findChild<QLineEdit*>("fileNameEdit")->text();
        dialog.reject();
    });
    Choose(form.N5);
    EXPECT_EQ(offered, QString::fromUtf8("café.txt"));
}

TEST_F(RealFileDialogTest, ATypedNameWithABackslashComesBackAsTyped) {
    TMainForm& form = CreateWindow();
    std::filesystem::create_directories(Drive.File("a"));
    for (TFileDialog* dialog : std::initializer_list<TFileDialog*>{form.OpenDialog, form.SaveDialog}) {
        OnFileDialog([&](QFileDialog& shown) { TypeName(shown, Drive.File("a\\b")); });
        EXPECT_TRUE(dialog->Execute());
        EXPECT_EQ(dialog->FileName(), Drive.File("a\\b"));
    }
}

TEST_F(RealFileDialogTest, PickingTheFileTypeAgainKeepsTheTypedName) {
    TMainForm& form = CreateWindow();
    QString afterPick;
    OnFileDialog([&](QFileDialog& dialog) {
        auto* edit = dialog.findChild<QLineEdit*>("fileNameEdit");
        auto* types = dialog.findChild<QComboBox*>("fileTypeCombo");
        ASSERT_NE(edit, nullptr);
        ASSERT_NE(types, nullptr);
        edit->setText(QString::fromStdString(Drive.File("copy.bak")));
        // The user opens the file-type box and picks its one entry again.
        types->showPopup();
        QTest::keyClick(types->view(), Qt::Key_Return);
        afterPick = edit->text();
        QTest::keyClick(edit, Qt::Key_Return);
    });
    EXPECT_TRUE(form.SaveDialog->Execute());
    EXPECT_EQ(afterPick, QString::fromStdString(Drive.File("copy.bak")));
    EXPECT_EQ(form.SaveDialog->FileName(), Drive.File("copy.bak"));
}

TEST_F(RealFileDialogTest, TheDialogsSpeakRussian) {
    TMainForm& form = CreateWindow();
    struct TSeen {
        QString Accept, Cancel, FileNameLabel, LookInLabel, BackTip;
    };
    const auto look = [](TSeen& seen, QDialogButtonBox::StandardButton accept) {
        OnFileDialog([&seen, accept](QFileDialog& dialog) {
            auto* buttons = dialog.findChild<QDialogButtonBox*>("buttonBox");
            seen.Accept = buttons->button(accept)->text();
            seen.Cancel = buttons->button(QDialogButtonBox::Cancel)->text();
            seen.FileNameLabel = dialog.findChild<QLabel*>("fileNameLabel")->text();
            seen.LookInLabel = dialog.findChild<QLabel*>("lookInLabel")->text();
            seen.BackTip = dialog.findChild<QWidget*>("backButton")->toolTip();
            dialog.reject();
        });
    };
    TSeen open, save;
    look(open, QDialogButtonBox::Open);
    EXPECT_FALSE(form.OpenDialog->Execute());
    look(save, QDialogButtonBox::Save);
    EXPECT_FALSE(form.SaveDialog->Execute());
    EXPECT_EQ(open.Accept, QString::fromUtf8("&Открыть"));
    EXPECT_EQ(save.Accept, QString::fromUtf8("&Сохранить"));
    for (const TSeen* seen : {&open, &save}) {
        EXPECT_EQ(seen->Cancel, QString::fromUtf8("Отмена"));
        EXPECT_EQ(seen->FileNameLabel, QString::fromUtf8("&Имя файла:"));
        EXPECT_EQ(seen->LookInLabel, QString::fromUtf8("Перейти к:"));
        EXPECT_EQ(seen->BackTip, QString::fromUtf8("Назад"));
    }
}

// The menu commands through the real menu items and the dialogs' test seam, as on every back end.
#include "document/StatusMessages.h"
#include "platform/CodePage.h"
#include "tests/support/Locales.h"
#include "tests/support/SecondProcess.h"
#include "tests/support/System.h"
#include "tests/support/Utf16.h"
#include "tests/support/WidgetDriver.h"
#include "tests/ui/MenuCommandsFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include <sys/stat.h>

TEST_F(MenuCommandsTest, SaveWritesTheEditorsTextOverTheHostsFile) {
    TMainForm& form = CreateWindow();
    // ASCII is written from the editor's own buffer, any other text from its conversion to the code page.
    const String texts[] = {"10.0.0.1 router\r\n127.0.0.1 localhost",
                            "# \xD0\xEE\xF3\xF2\xE5\xF0\r\n10.0.0.1 router\r\n", ""};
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

// "Сохранить копию" to the hosts file by another name is a save over the hosts file all the same: the guard knows the
// file by its identity, not by the spelling of the name typed in the dialog.
TEST_F(MenuCommandsTest, SaveCopyToTheHostsFileByAnotherNameRefusesATextCutAtANul) {
    const std::string utf16("\xFF\xFE"
                            "1\0\r\0\n\0",
                            8);
    WriteHosts(utf16);
    const std::string etc = Drive.File("Windows/System32/drivers/etc");
    std::vector<std::string> names = {etc + "/./hosts", Drive.File("Windows/System32/drivers/../drivers/etc/hosts")};
    std::error_code error;
    std::filesystem::create_directory_symlink(etc, Drive.File("alias"), error);
    // Windows makes symbolic links only for those who hold the right to, or in developer mode.
    if (!error)
        names.push_back(Drive.File("alias/hosts"));
    TMainForm& form = CreateWindow();
    ASSERT_EQ(form.HostsMemo->Text(), "\xFF\xFE"
                                      "1");
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        Dialogs.Answers = {name};
        Choose(form.N5);
        EXPECT_EQ(form.StatusBar->SimpleText(), Stamped(MsgSaveFailed()));
        EXPECT_EQ(ReadBytes(HostsFile()), utf16);
    }
    Dialogs.Answers = {Drive.File("copy")};
    Choose(form.N5);
    EXPECT_EQ(form.StatusBar->SimpleText(), Stamped(MsgBackupCreated()));
    EXPECT_EQ(ReadBytes(Drive.File("copy")), "\xFF\xFE"
                                             "1");
}

// The guard keeps a fragment from replacing the whole file while the editor still holds any of it, and lets go once
// one edit has removed the whole of it: the text is then the user's own. An undo that brings the fragment back
// brings the guard back with it.
TEST_F(MenuCommandsTest, SaveRefusesACutTextUntilOneEditRemovesItWhole) {
    const std::string fragment = "127.0.0.1 localhost\r\n10.0.0.1 printer\r\n";
    const std::string cutFile = fragment + std::string("\0# entries after the NUL\r\n", 27);
    using TAction = std::function<void(TMemo&)>;
    const TAction selectAll = [](TMemo& memo) { PressKey(memo, Key('A'), ssCtrl); };
    // One undo takes back the whole replacement, as the edit control's does, and with it the fragment's guard.
    const TAction undo = [](TMemo& memo) { PressKey(memo, Key('Z'), ssCtrl); };
    const struct {
        const char* Did;
        std::vector<TAction> Actions;
        /// What the editor shows after them.
        std::string Shows;
        bool Writes;
    } cases[] = {
        {"nothing", {}, fragment, false},
        {"typed at the end",
         {[](TMemo& memo) {
             PressKey(memo, kEnd, ssCtrl);
             TypeText(memo, "10.0.0.2 nas");
         }},
         fragment + "10.0.0.2 nas",
         false},
        {"deleted one line",
         {[](TMemo& memo) {
             SelectText(memo, 0, 21);
             PressKey(memo, kDelete);
         }},
         "10.0.0.1 printer\r\n",
         false},
        {"selected all, then typed",
         {selectAll, [](TMemo& memo) { TypeText(memo, "10.0.0.3 new"); }},
         "10.0.0.3 new",
         true},
        {"selected all, then pasted",
         {[](TMemo& memo) {
              PressKey(memo, kEnd, ssCtrl);
              TypeText(memo, "10.0.0.4 pasted");
              SelectText(memo, 39, 54);
              PressKey(memo, Key('X'), ssCtrl);
          },
          selectAll, [](TMemo& memo) { PressKey(memo, Key('V'), ssCtrl); }},
         "10.0.0.4 pasted",
         true},
        {"selected all, deleted, then typed",
         {selectAll, [](TMemo& memo) { PressKey(memo, kDelete); },
          [](TMemo& memo) { TypeText(memo, "10.0.0.5 typed"); }},
         "10.0.0.5 typed",
         true},
        {"selected all, typed, then undid it",
         {selectAll, [](TMemo& memo) { TypeText(memo, "10.0.0.6 undone"); }, undo},
         fragment,
         false},
        {"selected all, typed, undid it, then redid it",
         {selectAll, [](TMemo& memo) { TypeText(memo, "10.0.0.7 redone"); }, undo,
          [](TMemo& memo) { PressKey(memo, Key('Y'), ssCtrl); }},
         "10.0.0.7 redone",
         true},
        {"selected all, typed, then undid it twice",
         {selectAll, [](TMemo& memo) { TypeText(memo, "10.0.0.8 again"); }, undo, undo},
         "10.0.0.8 again",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Did);
        delete MainForm;
        MainForm = nullptr;
        WriteHosts(cutFile);
        TMainForm& form = ShowWindow();
        ASSERT_EQ(form.HostsMemo->Text(), fragment);
        for (const TAction& action : c.Actions)
            action(*form.HostsMemo);
        ASSERT_EQ(form.HostsMemo->Text(), c.Shows);
        Choose(form.N2);
        EXPECT_EQ(form.StatusBar->SimpleText(), Stamped(c.Writes ? MsgChangesSaved() : MsgSaveFailed()));
        EXPECT_EQ(ReadBytes(HostsFile()), c.Writes ? c.Shows : cutFile);
    }
}

// After the start-up load failed the user never saw the hosts file's text: an editor that is empty again, whatever
// was typed, pasted, deleted or undone meanwhile, is not saved over the entries; a text that is not empty is.
TEST_F(MenuCommandsTest, SaveOfAnEmptyTextAfterAFailedLoadKeepsTheHostsFileWhateverWasTypedMeanwhile) {
    const std::string entries = "127.0.0.1 localhost\r\n10.0.0.1 printer\r\n";
    using TAction = std::function<void(TMemo&)>;
    const TAction type = [](TMemo& memo) { TypeText(memo, "10.0.0.2 nas"); };
    const struct {
        const char* Did;
        std::vector<TAction> Actions;
        /// What the editor shows after them.
        std::string Shows;
    } cases[] = {
        {"nothing", {}, ""},
        {"typed, then undid it", {type, [](TMemo& memo) { PressKey(memo, Key('Z'), ssCtrl); }}, ""},
        {"typed, then undid it with Alt+Backspace", {type, [](TMemo& memo) { PressKey(memo, kBackspace, ssAlt); }}, ""},
        {"typed, then deleted it",
         {type,
          [](TMemo& memo) {
              for (int i = 0; i < 12; ++i)
                  PressKey(memo, kBackspace);
          }},
         ""},
        {"typed a line, then selected all and deleted it",
         {type, [](TMemo& memo) { PressKey(memo, kReturn); }, [](TMemo& memo) { PressKey(memo, Key('A'), ssCtrl); },
          [](TMemo& memo) { PressKey(memo, kDelete); }},
         ""},
        {"pasted, then undid it",
         {[](TMemo& memo) {
              PutOnClipboard("10.0.0.3 pasted\r\n");
              PressKey(memo, Key('V'), ssCtrl);
          },
          [](TMemo& memo) { PressKey(memo, Key('Z'), ssCtrl); }},
         ""},
        {"typed", {type}, "10.0.0.2 nas"},
        {"typed, deleted it, then typed again",
         {type, [](TMemo& memo) { PressKey(memo, Key('A'), ssCtrl); }, [](TMemo& memo) { PressKey(memo, kDelete); },
          [](TMemo& memo) { TypeText(memo, "10.0.0.4"); }},
         "10.0.0.4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Did);
        delete MainForm;
        MainForm = nullptr;
        WriteHosts(entries);
        TMainForm* form = nullptr;
        {
            // Another program writes the file while the window is made.
            const TFileHeldElsewhere holder(HostsFile(), THolding::WritingSharingReading);
            form = &ShowWindow();
        }
        ASSERT_EQ(form->StatusBar->SimpleText(), Stamped(MsgOpenFailed()));
        for (const TAction& action : c.Actions)
            action(*form->HostsMemo);
        ASSERT_EQ(form->HostsMemo->Text(), c.Shows);
        Choose(form->N2);
        const bool writes = !c.Shows.empty();
        EXPECT_EQ(form->StatusBar->SimpleText(), Stamped(writes ? MsgChangesSaved() : MsgSaveFailed()));
        EXPECT_EQ(ReadBytes(HostsFile()), writes ? c.Shows : entries);
    }
}

// A drive that was not ready at the start: the hosts file was missing then, and an empty text saved over it once it
// is there would take away entries that the user never saw.
TEST_F(MenuCommandsTest, SaveOfAnEmptyTextAfterAFailedLoadWritesOnceALoadHasWorked) {
    std::filesystem::remove(HostsFile());
    TMainForm& form = ShowWindow();
    ASSERT_EQ(form.StatusBar->SimpleText(), Stamped(MsgOpenFailed()));
    WriteHosts("127.0.0.1 localhost\r\n");
    Choose(form.N2);
    EXPECT_EQ(form.StatusBar->SimpleText(), Stamped(MsgSaveFailed()));
    EXPECT_EQ(ReadBytes(HostsFile()), "127.0.0.1 localhost\r\n");

    // A copy that loads is a text the user has seen; emptied, it is saved as ever.
    WriteBytes(Drive.File("copy"), "10.0.0.1 printer\r\n");
    Dialogs.Answers = {Drive.File("copy")};
    Choose(form.N4);
    ASSERT_EQ(form.StatusBar->SimpleText(), Stamped(MsgBackupOpened()));
    PressKey(*form.HostsMemo, Key('A'), ssCtrl);
    PressKey(*form.HostsMemo, kDelete);
    ASSERT_EQ(form.HostsMemo->Text(), "");
    Choose(form.N2);
    EXPECT_EQ(form.StatusBar->SimpleText(), Stamped(MsgChangesSaved()));
    EXPECT_EQ(ReadBytes(HostsFile()), "");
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
    const std::optional<TShownMessageBox> box = FindMessageBox();
    ASSERT_TRUE(box.has_value());
    EXPECT_EQ(box->Caption, "О программе...");
    EXPECT_EQ(box->Text, "Программа-редактор файла hosts для Windows NT\n"
                         "Не забывайте делать резервные копии!");
    EXPECT_EQ(box->Buttons, 1);
    EXPECT_FALSE(box->HasIcon);
    EXPECT_FALSE(box->HasOwner);
    EXPECT_FALSE(box->DisablesOtherWindows);
    EXPECT_EQ(form.StatusBar->SimpleText(), status);
    CloseMessageBoxes();
}

TEST_F(MenuCommandsTest, AltWithAFirstLetterReachesTheMenu) {
    TMainForm& form = ShowWindow();
    ASSERT_TRUE(form.HostsMemo->SetText("by keyboard\r\n"));
    PressAlt(form, "с");
    EXPECT_EQ(ReadBytes(HostsFile()), "by keyboard\r\n");
    EXPECT_EQ(form.HostsMemo->Text(), "by keyboard\r\n");

    struct TCase {
        const char* Letter;
        TFileDialog* Dialog;
    } cases[] = {{"о", form.OpenDialog}, {"с", form.SaveDialog}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Letter);
        Dialogs.Asked.clear();
        PressAlt(form, "р");
        ASSERT_EQ(OpenDropDown(form), form.N3);
        TypeInDropDown(form, c.Letter);
        ASSERT_EQ(Dialogs.Asked.size(), 1u);
        EXPECT_EQ(Dialogs.Asked[0].Dialog, c.Dialog);
        EXPECT_EQ(OpenDropDown(form), nullptr);
        EXPECT_FALSE(MenuOpen());
    }
}

TEST_F(MenuCommandsTest, EnterInADropDownOpenedByItsLetterRunsItsFirstItem) {
    TMainForm& form = ShowWindow();
    PressAlt(form, "р");
    ASSERT_EQ(OpenDropDown(form), form.N3);
    PressKeyInDropDown(form, kReturn);
    ASSERT_EQ(Dialogs.Asked.size(), 1u);
    EXPECT_EQ(Dialogs.Asked[0].Dialog, form.OpenDialog);
    EXPECT_EQ(OpenDropDown(form), nullptr);
    EXPECT_FALSE(MenuOpen());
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
        EXPECT_EQ(Utf16ToAnsiName(Utf8ToUtf16(c.Name)), c.FileName);
    }
    EXPECT_EQ(Utf16ToAnsiName(u"\xD800x"), String("\0x", 2));
}

TEST_F(MenuCommandsTest, ANameTheCodePageCannotHoldFailsOpenAndSaveCopyAndTouchesNoOtherFile) {
    TMainForm& form = CreateWindow();
    // The names that a '?' in place of the missing character would reach, where a name may hold one.
    if (!OnWindows) {
        WriteBytes(Drive.File("caf?.txt"), "not this one\r\n");
        WriteBytes(Drive.File("??.txt"), "nor this one\r\n");
    }
    WriteBytes(Drive.File("café.txt"), "unreachable\r\n");
    const std::vector<std::string> before = FilesUnder(Drive.Path());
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
        if (!OnWindows) {
            EXPECT_EQ(ReadBytes(Drive.File("caf?.txt")), "not this one\r\n");
        }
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

TEST_F(MenuCommandsTest, SaveAndOpenCopyUseTheFileThatTheSystemNamesByTheBackslash) {
    TMainForm& form = CreateWindow();
    // On Windows a backslash separates folders; elsewhere it is a character of the name, and the file that reading
    // it as a separator would reach stays untouched.
    std::filesystem::create_directories(Drive.File("a"));
    const std::string named = OnWindows ? Drive.File("a/b") : Drive.File("a\\b");
    if (!OnWindows)
        WriteBytes(Drive.File("a/b"), "other\r\n");
    ASSERT_TRUE(form.HostsMemo->SetText("copy\r\n"));
    Dialogs.Answers = {Drive.File("a\\b")};
    Choose(form.N5);
    EXPECT_EQ(form.StatusBar->SimpleText(), Stamped(MsgBackupCreated()));
    ASSERT_TRUE(std::filesystem::exists(named));
    EXPECT_EQ(ReadBytes(named), "copy\r\n");
    if (!OnWindows) {
        EXPECT_EQ(ReadBytes(Drive.File("a/b")), "other\r\n");
    }

    WriteBytes(named, "backslash copy\r\n");
    Dialogs.Answers = {Drive.File("a\\b")};
    Choose(form.N4);
    EXPECT_EQ(form.StatusBar->SimpleText(), Stamped(MsgBackupOpened()));
    EXPECT_EQ(form.HostsMemo->Text(), "backslash copy\r\n");
}

TEST_F(MenuCommandsTest, ANameThatSpellsTheHostsPathWithBackslashesNamesWhatTheSystemReadsInIt) {
    // On Windows that name is the hosts file itself; on Linux it is a file of its own whose name holds backslashes,
    // and the hosts file stays as it was.
    TScopedOverride environment{EnvironmentInUse(), TEnvironment({"SystemDrive=" + Drive.File("c")})};
    const std::string hosts = Drive.File("c/Windows/System32/drivers/etc/hosts");
    std::filesystem::create_directories(Drive.File("c/Windows/System32/drivers/etc"));
    WriteBytes(hosts, "127.0.0.1 localhost\r\n");
    TMainForm& form = CreateWindow();
    const std::string spelt = Drive.File("c") + "\\Windows\\System32\\drivers\\etc\\hosts";
    const std::string named = OnWindows ? hosts : spelt;

    ASSERT_TRUE(form.HostsMemo->SetText("10.0.0.1 copy\r\n"));
    Dialogs.Answers = {spelt};
    Choose(form.N5);
    EXPECT_EQ(form.StatusBar->SimpleText(), Stamped(MsgBackupCreated()));
    EXPECT_EQ(ReadBytes(named), "10.0.0.1 copy\r\n");
    EXPECT_EQ(ReadBytes(hosts), OnWindows ? "10.0.0.1 copy\r\n" : "127.0.0.1 localhost\r\n");

    WriteBytes(named, "10.0.0.2 opened\r\n");
    Dialogs.Answers = {spelt};
    Choose(form.N4);
    EXPECT_EQ(form.StatusBar->SimpleText(), Stamped(MsgBackupOpened()));
    EXPECT_EQ(form.HostsMemo->Text(), "10.0.0.2 opened\r\n");
    Choose(form.N2);
    EXPECT_EQ(ReadBytes(hosts), "10.0.0.2 opened\r\n");
}

TEST_F(MenuCommandsTest, AnInteractionPutInPlaceGoesWithItsScope) {
    TMainForm& form = CreateWindow();
    {
        TScopedOverride inner(TFileDialog::Interaction,
                              [](TFileDialog&) { return std::optional<std::u16string>(u"inner"); });
        EXPECT_TRUE(form.OpenDialog->Execute());
        EXPECT_EQ(form.OpenDialog->FileName(), "inner");
    }
    // The fixture's answers again, not the real dialog, which would wait for a user.
    const auto* system = TFileDialog::Interaction.target<decltype(&TFileDialog::SystemInteraction)>();
    ASSERT_TRUE(system == nullptr || *system != &TFileDialog::SystemInteraction);
    EXPECT_FALSE(form.OpenDialog->Execute());
    EXPECT_EQ(Dialogs.Asked.size(), 1u);
}

// The menu commands on Qt: the drop-down's highlight, and the real file dialogs as a user works them.
#include "document/StatusMessages.h"
#include "platform/widgets/qt/Form.h"
#include "platform/widgets/qt/Menus.h"
#include "tests/support/Locales.h"
#include "tests/support/WidgetDriver.h"
#include "tests/ui/MenuCommandsFixture.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPalette>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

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

/// Presses and releases a key where the keyboard's keys go now: the open drop-down, else the focused widget.
void PressWhereFocused(Qt::Key key) {
    QWidget* popup = QApplication::activePopupWidget();
    QWidget* target = popup ? popup : QApplication::focusWidget();
    ASSERT_NE(target, nullptr);
    QTest::keyClick(target, key);
    QApplication::processEvents();
}

/// Presses and releases a key as a layout gives it: its X key code (0 where the platform gives none), the key
/// symbol and the text, with modifiers held; into the open drop-down, else into the focused widget.
void PressLayoutKey(quint32 keyCode, int key, const QString& text, Qt::KeyboardModifiers modifiers) {
    QWidget* popup = QApplication::activePopupWidget();
    QWidget* target = popup ? popup : QApplication::focusWidget();
    ASSERT_NE(target, nullptr);
    QKeyEvent press(QEvent::KeyPress, key, modifiers, keyCode, 0, 0, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, keyCode, 0, 0, text);
    QApplication::sendEvent(QApplication::focusWidget() ? QApplication::focusWidget() : target, &release);
    QApplication::processEvents();
}

/// Whether the bar draws the item in the colour of a highlight, as a lit item is drawn.
bool DrawnHighlighted(QMenuBar& bar, QAction* action) {
    const QImage image = bar.grab(bar.actionGeometry(action)).toImage();
    const QRgb highlight = bar.palette().color(QPalette::Highlight).rgb();
    long lit = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            lit += image.pixel(x, y) == highlight;
    return lit * 3 > static_cast<long>(image.width()) * image.height();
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

} // namespace

TEST_F(MenuCommandsTest, AltWithTheDropDownsLetterHighlightsItsFirstItemSoThatEnterRunsIt) {
    TMainForm& form = ShowWindow();
    PressAlt(form, "р");
    auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(OpenDropDown(form), form.N3);
    EXPECT_EQ(popup, DropDownOf(*form.N3));
    EXPECT_EQ(popup->activeAction(), ActionOf(*form.N4));
    PressKeyInDropDown(form, kReturn);
    ASSERT_EQ(Dialogs.Asked.size(), 1u);
    EXPECT_EQ(Dialogs.Asked[0].Dialog, form.OpenDialog);
    EXPECT_EQ(OpenDropDown(form), nullptr);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

TEST_F(MenuCommandsTest, KeyboardModeHighlightsTheItemItIsOnAndEndsWithAltOrEscape) {
    TMainForm& form = ShowWindow();
    QMenuBar* bar = WindowOf(form).menuBar();
    struct TCase {
        const char* Keys;
        std::vector<Qt::Key> Presses;
        TMenuItem* OnBar;
        TMenuItem* InDropDown;
    } cases[] = {
        {"Alt", {Qt::Key_Alt}, form.N2, nullptr},
        {"Alt Right", {Qt::Key_Alt, Qt::Key_Right}, form.N3, nullptr},
        {"Alt Right Down", {Qt::Key_Alt, Qt::Key_Right, Qt::Key_Down}, form.N3, form.N4},
        {"Alt Esc", {Qt::Key_Alt, Qt::Key_Escape}, nullptr, nullptr},
        {"Alt Alt", {Qt::Key_Alt, Qt::Key_Alt}, nullptr, nullptr},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Keys);
        form.HostsMemo->SetFocus();
        ASSERT_TRUE(WaitFor([&] { return form.HostsMemo->Focused(); }));
        for (Qt::Key key : c.Presses)
            PressWhereFocused(key);
        QAction* active = bar->activeAction();
        EXPECT_EQ(active, c.OnBar ? ActionOf(*c.OnBar) : nullptr);
        for (TMenuItem* item : {form.N2, form.N3, form.N1})
            EXPECT_EQ(DrawnHighlighted(*bar, ActionOf(*item)), item == c.OnBar)
                << ActionOf(*item)->text().toStdString();
        EXPECT_EQ(OpenDropDown(form), c.InDropDown ? form.N3 : nullptr);
        if (c.InDropDown) {
            EXPECT_EQ(DropDownOf(*form.N3)->activeAction(), ActionOf(*c.InDropDown));
        }
        // Nothing ran on the way.
        EXPECT_TRUE(Dialogs.Asked.empty());
        while (QApplication::activePopupWidget() || bar->hasFocus())
            PressWhereFocused(Qt::Key_Escape);
        EXPECT_FALSE(DrawnHighlighted(*bar, ActionOf(*form.N2)));
    }
}

// The keys a keyboard user tries as on Windows: F10 enters the menu bar on its first item and leaves it again, and
// Shift+F10 opens the editor's context menu as the Menu key does.
TEST_F(MenuCommandsTest, F10EntersTheMenuBarAndShiftF10OpensTheEditorsContextMenu) {
    TMainForm& form = ShowWindow();
    QMenuBar* bar = WindowOf(form).menuBar();
    PressWhereFocused(Qt::Key_F10);
    EXPECT_TRUE(bar->hasFocus());
    EXPECT_EQ(bar->activeAction(), ActionOf(*form.N2));
    EXPECT_TRUE(DrawnHighlighted(*bar, ActionOf(*form.N2)));
    PressWhereFocused(Qt::Key_Right);
    EXPECT_EQ(bar->activeAction(), ActionOf(*form.N3));
    PressWhereFocused(Qt::Key_F10);
    EXPECT_EQ(bar->activeAction(), nullptr);
    EXPECT_TRUE(WaitFor([&] { return form.HostsMemo->Focused(); }));
    EXPECT_TRUE(Dialogs.Asked.empty());

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F10, Qt::ShiftModifier);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    QStringList items;
    for (QAction* action : menu->actions())
        items.append(action->text());
    EXPECT_TRUE(items.contains(QString::fromUtf8("Выделить все"))) << items.join(", ").toStdString();
    menu->close();
}

TEST_F(MenuCommandsTest, TheLetterOfTheSameKeyInTheRussianLayoutReachesTheItemWhateverTheLayout) {
    TMainForm& form = ShowWindow();
    form.HostsMemo->SetFocus();
    enum TReached { Nothing, Saved, BackupDropDown, About, OpenCopy, SaveCopy };
    struct TCase {
        const char* Layout;
        bool InDropDown;
        quint32 KeyCode;
        int Key;
        const char8_t* Text;
        TReached Reached;
    } cases[] = {
        {"us: Alt+C, the key of С", false, 54, Qt::Key_C, u8"c", Saved},
        {"ru: Alt+С", false, 54, 0x421, u8"с", Saved},
        {"us: Alt+H, the key of Р", false, 43, Qt::Key_H, u8"h", BackupDropDown},
        {"ru: Alt+Р", false, 43, 0x420, u8"р", BackupDropDown},
        {"us: Alt+J, the key of О", false, 44, Qt::Key_J, u8"j", About},
        // Without a key code, the US layout's letter names the key.
        {"us without key codes: Alt+H", false, 0, Qt::Key_H, u8"h", BackupDropDown},
        // The key code names the key whatever its letter in the active layout: Dvorak puts J on the key of С.
        {"dvorak: Alt+J on the key of С", false, 54, Qt::Key_J, u8"j", Saved},
        {"us: Alt+X, the key of Ч", false, 53, Qt::Key_X, u8"x", Nothing},
        {"us: J in the drop-down, the key of О", true, 44, Qt::Key_J, u8"j", OpenCopy},
        {"us: C in the drop-down, the key of С", true, 54, Qt::Key_C, u8"c", SaveCopy},
        {"ru: О in the drop-down", true, 44, 0x41E, u8"о", OpenCopy},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Layout);
        ShowStatus("before");
        Dialogs.Asked.clear();
        if (c.InDropDown) {
            PressAlt(form, "р");
            ASSERT_EQ(OpenDropDown(form), form.N3);
        }
        PressLayoutKey(c.KeyCode, c.Key, QString::fromUtf8(c.Text), c.InDropDown ? Qt::NoModifier : Qt::AltModifier);
        TReached reached = Nothing;
        if (form.StatusBar->SimpleText() == Stamped(MsgChangesSaved()))
            reached = Saved;
        else if (OpenDropDown(form) == form.N3)
            reached = BackupDropDown;
        else if (FindMessageBox())
            reached = About;
        else if (!Dialogs.Asked.empty())
            reached = Dialogs.Asked.back().Dialog == form.OpenDialog ? OpenCopy : SaveCopy;
        EXPECT_EQ(reached, c.Reached);
        CloseMessageBoxes();
        while (QApplication::activePopupWidget())
            PressWhereFocused(Qt::Key_Escape);
        // The note's box took the activation with it.
        ASSERT_TRUE(ShowAndActivate(form));
        form.HostsMemo->SetFocus();
        ASSERT_TRUE(WaitFor([&] { return form.HostsMemo->Focused(); }));
    }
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

    TScopedOverride<decltype(TFileDialog::Interaction)> RealDialogs{TFileDialog::Interaction,
                                                                    TFileDialog::SystemInteraction};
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

/// The files and folders under home, less the cache that fontconfig writes there by itself when the system's cache
/// of a font folder is older than the folder (as an install of fonts can leave it for every user but root).
static std::vector<std::string> FilesBesideFontCache(const std::string& home) {
    std::vector<std::string> files;
    for (const std::string& name : FilesUnder(home)) {
        const std::string_view relative = std::string_view(name).substr(home.size());
        if (relative != "/.cache" && !relative.starts_with("/.cache/fontconfig"))
            files.push_back(name);
    }
    return files;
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
    EXPECT_TRUE(FilesBesideFontCache(home.Path()).empty()) << testing::PrintToString(FilesUnder(home.Path()));
}

TEST_F(RealFileDialogTest, ATypedNameOutsideTheCodePageFailsSaveCopyAndIsOfferedAgainAsTyped) {
    TMainForm& form = CreateWindow();
    const std::vector<std::string> before = FilesUnder(Drive.Path());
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

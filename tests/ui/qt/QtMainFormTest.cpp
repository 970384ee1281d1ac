// The main window on Qt: the focus it chooses, the editor's caret and scroll, the pointer over the menu bar, the
// locale's change.
#include "document/StatusMessages.h"
#include "document/TextFiles.h"
#include "platform/Environment.h"
#include "platform/widgets/qt/AnsiQt.h"
#include "platform/widgets/qt/Form.h"
#include "platform/widgets/qt/Memo.h"
#include "platform/widgets/qt/Menus.h"
#include "platform/widgets/qt/StatusBar.h"
#include "tests/support/Locales.h"
#include "tests/support/Sanitizers.h"
#include "tests/support/posix/AddressSpace.h"
#include "tests/ui/MainFormFixture.h"
#include "tests/ui/StatusFontSizes.h"
#include "ui/Main.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFontMetrics>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QProxyStyle>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include <sys/resource.h>

// Qt gives an active window's first control the focus when the window has chosen none, which would hide a window
// that never chose the editor; so the choice is read before the window is shown.
TEST_F(MainFormTest, TheWindowHasChosenTheEditorForTheFocusBeforeItIsShown) {
    TMainForm& form = CreateWindow();
    EXPECT_EQ(WindowOf(form).focusWidget(), &EditorOf(*form.HostsMemo));
    ASSERT_TRUE(ShowAndActivate(form));
    EXPECT_EQ(QApplication::focusWidget(), &EditorOf(*form.HostsMemo));
}

TEST_F(MainFormTest, LoadOfEqualTextKeepsCaretAndScroll) {
    WriteHosts(Lines(300));
    TMainForm& form = ShowWindow();
    TMemoEditor& editor = EditorOf(*form.HostsMemo);
    auto caretLine = [&] {
        return editor.SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION,
                                    editor.SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS));
    };
    const long caret = editor.SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, 250UL) + 3;
    editor.SendScintilla(QsciScintillaBase::SCI_GOTOPOS, caret);
    editor.SendScintilla(QsciScintillaBase::SCI_SETFIRSTVISIBLELINE, 200UL);
    ASSERT_TRUE(LoadFileToMemo(HostsPath));
    EXPECT_EQ(editor.SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS), caret);
    EXPECT_EQ(caretLine(), 250);
    EXPECT_EQ(editor.SendScintilla(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE), 200);

    WriteHosts(Lines(301));
    ASSERT_TRUE(LoadFileToMemo(HostsPath));
    EXPECT_EQ(caretLine(), 0);
}

namespace {

/// A hosts file's text, and the NULs after it: 4 GiB of holes, or written out in full.
struct TNulTailCase {
    const char* Name;
    int Lines;
    bool Sparse;
};

class MainFormNulTailTest : public TMainFormFixture, public testing::WithParamInterface<TNulTailCase> {};

} // namespace

// A file's size says nothing of its text where NULs follow the text: 4 GiB of holes or 400 MB of NULs after a few
// lines would have the editor made hundreds of MB large, for a text of KB.
TEST_P(MainFormNulTailTest, AShortTextBeforeANulTailLoadsInTheRoomOfTheText) {
    if (UnderAddressSanitizer)
        GTEST_SKIP() << "under AddressSanitizer an exhausted memory aborts the process";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // LF alone, so that the length that the editor is made with is the text's after its breaks are mended.
    String text;
    for (int i = 0; i < GetParam().Lines; ++i)
        text += "0.0.0.0 ads-" + std::to_string(i) + ".tracker-network.example\n";
    WriteHosts(text);
    if (GetParam().Sparse) {
        std::filesystem::resize_file(HostsFile(), std::uintmax_t(4) << 30);
    } else {
        // More NULs than the limit below leaves room for, each of them on the disk.
        std::ofstream tail(HostsFile(), std::ios::binary | std::ios::app);
        const std::string nuls(std::size_t(1) << 20, '\0');
        for (int mb = 0; mb < 400; ++mb)
            tail << nuls;
    }
    const auto load = [&] {
        // Room for the text many times over, and for no editor sized by the file.
        struct rlimit limit {};
        getrlimit(RLIMIT_AS, &limit);
        limit.rlim_cur = AddressSpaceInUse() + (std::size_t(300) << 20);
        setrlimit(RLIMIT_AS, &limit);
        TMainForm& form = CreateWindow();
        const String expected = NormaliseLineBreaks(text);
        const bool loaded = form.StatusBar->SimpleText() == Stamped(MsgFileOpened());
        const bool whole = form.HostsMemo->Text() == expected;
        std::fprintf(stderr, "load %s, text %s\n", loaded ? "done" : "failed", whole ? "whole" : "not whole");
        std::fflush(stderr);
        std::_Exit(loaded && whole ? 0 : 1);
    };
    EXPECT_EXIT(load(), testing::ExitedWithCode(0), "load done, text whole");
}

INSTANTIATE_TEST_SUITE_P(Texts, MainFormNulTailTest,
                         // 25 KB, whose NUL the first look at the file meets; 700 KB, whose first hole bounds it,
                         // or whose first NUL is looked for where the file ends in NULs.
                         testing::Values(TNulTailCase{"NulInTheFirstBytes", 550, true},
                                         TNulTailCase{"NulAtTheFirstHole", 16000, true},
                                         TNulTailCase{"NulTailWrittenOut", 16000, false}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(MainFormTest, APointerOverTheMenuLeavesTheStatusLine) {
    WriteHosts("x");
    TMainForm& form = ShowWindow();
    const String before = form.StatusBar->SimpleText();
    QMenuBar* bar = WindowOf(form).menuBar();
    for (TMenuItem* item : {form.N2, form.N3, form.N1}) {
        QAction* action = ActionOf(*item);
        SCOPED_TRACE(action->text().toStdString());
        bool hovered = false;
        QObject::connect(action, &QAction::hovered, bar, [&] { hovered = true; });
        // Through the window, as the system delivers a move: the bar then lights the item and shows its tip.
        QTest::mouseMove(WindowOf(form).windowHandle(),
                         bar->mapTo(&WindowOf(form), bar->actionGeometry(action).center()));
        EXPECT_TRUE(QTest::qWaitFor([&] { return hovered; }));
        EXPECT_EQ(bar->activeAction(), action);
        QObject::disconnect(action, &QAction::hovered, bar, nullptr);
    }
    EXPECT_EQ(form.StatusBar->SimpleText(), before);
    EXPECT_EQ(LabelOf(*form.StatusBar)->text(), AnsiToQString(before));
    EXPECT_EQ(WindowOf(form).findChildren<QStatusBar*>().size(), 1);
}

TEST_F(MainFormTest, ALocaleChangeSetsTheFormatOfTheNextStatusLine) {
    TTestLocales locales({{"en_US", "UTF-8", "en_US.UTF-8"}});
    ASSERT_TRUE(locales.Problem().empty()) << locales.Problem();
    TVariableRestorer lcAll("LC_ALL");
    lcAll.Set("C");
    TScopedOverride reader(TimeSettingsReader(), ReadLocaleTimeSettings);
    ReadRegionalSettings();
    TMainForm& form = CreateWindow();
    EXPECT_EQ(form.StatusBar->SimpleText(), "[09:05:07] " + MsgOpenFailed());

    lcAll.Set("en_US.UTF-8");
    QEvent change(QEvent::LocaleChange);
    QApplication::sendEvent(&WindowOf(form), &change);
    EXPECT_EQ(form.StatusBar->SimpleText(), "[09:05:07] " + MsgOpenFailed());
    ShowStatus(MsgFileOpened());
    EXPECT_EQ(form.StatusBar->SimpleText(), "[09:05:07 AM] " + MsgFileOpened());
}

namespace {

/// Whether a library whose path holds part is mapped into this process.
bool Mapped(const QString& part) {
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && QString::fromLatin1(maps.readAll()).contains(part);
}

} // namespace

// The menu bar's extension button, shown only where the bar is too narrow for its items, is given an icon when the
// bar is made; made then, it loaded the icon engines and every image plugin before the first frame. It is made
// once it is drawn, and it is the style's own.
TEST_F(MainFormTest, TheWindowLoadsNoImagePluginUntilTheMenuBarsExtensionIconIsDrawn) {
    TMainForm& form = CreateWindow();
    for (const QString& folder : {QStringLiteral("/imageformats/"), QStringLiteral("/iconengines/")})
        EXPECT_FALSE(Mapped(folder)) << folder.toStdString();
    auto* extension = WindowOf(form).menuBar()->findChild<QToolButton*>(QStringLiteral("qt_menubar_ext_button"));
    ASSERT_NE(extension, nullptr);
    auto* style = qobject_cast<QProxyStyle*>(QApplication::style());
    ASSERT_NE(style, nullptr);
    const QIcon own = style->baseStyle()->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton);
    ASSERT_FALSE(extension->icon().isNull());
    for (int size : {8, 16, 32}) {
        SCOPED_TRACE(size);
        const QImage drawn = extension->icon().pixmap(size).toImage();
        ASSERT_FALSE(drawn.isNull());
        EXPECT_EQ(drawn, own.pixmap(size).toImage());
    }
}

namespace {

/// Makes the application's font, which the status bar and the menu bar take, pixels high while it lives.
class TScopedApplicationFont {
public:
    explicit TScopedApplicationFont(int pixels) : FSaved(QApplication::font()) {
        QFont font = FSaved;
        font.setPixelSize(pixels);
        QApplication::setFont(font);
    }
    ~TScopedApplicationFont() { QApplication::setFont(FSaved); }

private:
    QFont FSaved;
};

} // namespace

// A large desktop font (the GTK theme's "DejaVu Sans 20" is 27 px) made the bar's text lose its tops and bottoms at
// the design height: the bar is as high as its font needs, never below 19 px, and the editor keeps its 4 px above it.
TEST_F(MainFormTest, TheStatusBarIsAsHighAsItsFontNeedsAndTheEditorKeepsItsGapAboveIt) {
    for (const TStatusFontSize& size : StatusFontSizes) {
        SCOPED_TRACE(size.Pixels);
        const TScopedApplicationFont font(size.Pixels);
        TMainForm& form = ShowWindow();
        form.StatusBar->SetSimpleText("[23:59:59] Wj");
        QLabel* label = LabelOf(*form.StatusBar);
        const TRect bar = form.StatusBar->BoundsRect();
        EXPECT_EQ(label->font().pixelSize(), size.Pixels);
        EXPECT_GE(bar.Height(), form.Scaled(19));
        if (size.Usual) {
            EXPECT_EQ(bar.Height(), form.Scaled(19));
        }
        // The whole row of text within the label's sunken frame.
        EXPECT_GE(label->contentsRect().height(), QFontMetrics(label->font()).height());
        EXPECT_EQ(label->geometry().bottom(), bar.Height() - 1);
        EXPECT_EQ(bar.Top - form.HostsMemo->BoundsRect().Bottom, form.Scaled(4));
        EXPECT_EQ(bar.Bottom, form.ClientRect().Bottom);
        delete MainForm;
        MainForm = nullptr;
    }
}

// At the design width, the menu bar shows its three items wherever their captions fit in the font, as the Windows
// build's menu does, rather than putting "О программе..." behind the extension button.
TEST_F(MainFormTest, TheMenuBarShowsItsThreeItemsAtTheDesignWidthWhereverTheyFit) {
    for (const TStatusFontSize& size : StatusFontSizes) {
        SCOPED_TRACE(size.Pixels);
        const TScopedApplicationFont font(size.Pixels);
        TMainForm& form = ShowWindow();
        QMenuBar* bar = WindowOf(form).menuBar();
        int captions = 0;
        for (TMenuItem* item : {form.N2, form.N3, form.N1})
            captions += QFontMetrics(bar->font()).horizontalAdvance(ActionOf(*item)->text());
        if (captions > bar->width()) {
            delete MainForm;
            MainForm = nullptr;
            continue;
        }
        auto* extension = bar->findChild<QToolButton*>(QStringLiteral("qt_menubar_ext_button"));
        EXPECT_TRUE(extension == nullptr || !extension->isVisible());
        for (TMenuItem* item : {form.N2, form.N3, form.N1}) {
            const QRect place = bar->actionGeometry(ActionOf(*item));
            EXPECT_FALSE(place.isEmpty()) << ActionOf(*item)->text().toStdString();
            EXPECT_LE(place.right(), bar->width() - 1) << ActionOf(*item)->text().toStdString();
        }
        delete MainForm;
        MainForm = nullptr;
    }
}

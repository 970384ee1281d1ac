#include "platform/widgets/Memo.h"
#include "tests/support/Sanitizers.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QMenu>
#include <QMimeData>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <sys/resource.h>

namespace {

class MemoTest : public testing::Test {
protected:
    void SetUp() override {
        FMemo = std::make_unique<TMemo>(nullptr);
        FMemo->resize(400, 300);
        FMemo->show();
        FMemo->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(FMemo.get()));
        FMemo->setFocus();
    }
    void TearDown() override { FMemo.reset(); }

    void Type(const QString& text) {
        for (QChar character : text)
            QTest::sendKeyEvent(QTest::Click, FMemo.get(), Qt::Key(0), QString(character), Qt::NoModifier);
    }

    void Press(Qt::Key key, Qt::KeyboardModifiers modifiers) { QTest::keyClick(FMemo.get(), key, modifiers); }

    /// The viewport point of a text position.
    QPoint PointOf(long position) const {
        return QPoint(static_cast<int>(FMemo->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL, position)),
                      static_cast<int>(FMemo->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL, position)) +
                          2);
    }

    void Select(long anchor, long caret) const { FMemo->SendScintilla(QsciScintillaBase::SCI_SETSEL, anchor, caret); }

    std::unique_ptr<TMemo> FMemo;
};

/// Many lines, as a blocklist has them.
String Blocklist(int lines) {
    String text;
    for (int i = 0; i < lines; ++i)
        text += "0.0.0.0 ads-" + std::to_string(i) + ".tracker-network.example\r\n";
    return text;
}

/// The process's address space in use, in bytes.
std::size_t AddressSpaceInUse() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmSize:", 0) == 0)
            return std::stoull(line.substr(7)) * 1024;
    return 0;
}

/// Tries a whole-text set with room for only headroom more bytes of address space, and ends the process with 0
/// when the outcome was as expected and the editor still works: it holds the text it should, takes a typed key,
/// and gives its whole text.
[[noreturn]] void SetUnderLimit(TMemo& memo, const String& old, const String& text, double headroom, bool taken) {
    const std::size_t limit =
        AddressSpaceInUse() + static_cast<std::size_t>(headroom * static_cast<double>(text.size()));
    struct rlimit rlimit {};
    getrlimit(RLIMIT_AS, &rlimit);
    rlimit.rlim_cur = limit;
    setrlimit(RLIMIT_AS, &rlimit);
    const bool set = memo.SetText(text);
    QTest::keyClick(&memo, Qt::Key_X);
    // A taken text is checked without a copy of it, for which the limit leaves no room.
    const bool held =
        set ? memo.SendScintilla(QsciScintillaBase::SCI_GETLENGTH) == static_cast<long>(text.size()) + 1 &&
                  memo.SendScintilla(QsciScintillaBase::SCI_GETCHARAT, 0UL) == 'x'
            : memo.Text() == "x" + old;
    std::fprintf(stderr, "set %s, text %s\n", set ? "taken" : "refused", held ? "held" : "damaged");
    std::fflush(stderr);
    std::_Exit(set == taken && held ? 0 : 1);
}

String AllBytesButNul() {
    String bytes;
    for (int byte = 1; byte < 256; ++byte)
        bytes += static_cast<char>(byte);
    return bytes;
}

} // namespace

TEST_F(MemoTest, TheTextIsDrawnInAFixedPitchFace) {
    // Whatever fonts the machine has: every character takes the same width.
    const long wide = FMemo->SendScintilla(QsciScintillaBase::SCI_TEXTWIDTH, 0UL, "WWWWWWWWWW");
    const long narrow = FMemo->SendScintilla(QsciScintillaBase::SCI_TEXTWIDTH, 0UL, "iiiiiiiiii");
    EXPECT_GT(narrow, 0);
    EXPECT_EQ(wide, narrow);
}

TEST_F(MemoTest, EnterPutsCrLfIntoTheText) {
    Type("ab");
    QTest::keyClick(FMemo.get(), Qt::Key_Return);
    Type("c");
    QTest::keyClick(FMemo.get(), Qt::Key_Enter);
    EXPECT_EQ(FMemo->Text(), "ab\r\nc\r\n");
}

TEST_F(MemoTest, TabLeavesTheTextAndTheFocusWhereTheyWere) {
    Type("x");
    QTest::keyClick(FMemo.get(), Qt::Key_Tab);
    QTest::keyClick(FMemo.get(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(FMemo->Text(), "x");
    EXPECT_TRUE(FMemo->hasFocus());
}

TEST_F(MemoTest, EveryByteButNulSurvivesTheEditor) {
    const String bytes = AllBytesButNul() + "\r\n" + AllBytesButNul();
    ASSERT_TRUE(FMemo->SetText(bytes));
    EXPECT_EQ(FMemo->Text(), bytes);
    EXPECT_TRUE(FMemo->TextEquals(bytes));
}

TEST_F(MemoTest, TextBytesGiveTheTextFromTheDocumentWhenASCIIAndConvertedOtherwise) {
    struct TCase {
        String Text;
        bool Converted;
    };
    const TCase cases[] = {
        {"", false},
        {"127.0.0.1 localhost\r\n0.0.0.0 ads.example", false},
        {"# \xC1\xEB\xEE\xEA\r\n0.0.0.0 ads.example", true},
        {AllBytesButNul(), true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.Text));
        ASSERT_TRUE(FMemo->SetText(c.Text));
        String storage;
        const std::string_view bytes = FMemo->TextBytes(storage);
        EXPECT_EQ(bytes, c.Text);
        EXPECT_EQ(storage.empty(), !c.Converted);
    }
}

TEST_F(MemoTest, WithoutAssistiveTechnologyTheEditorIsAnEditableTextThatCountsNoCharacters) {
    ASSERT_FALSE(QAccessible::isActive());
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(FMemo.get());
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::EditableText);
    // The base class's text interface would count the characters up to the caret at every key.
    EXPECT_EQ(accessible->textInterface(), nullptr);
    EXPECT_EQ(FMemo->SendScintilla(QsciScintillaBase::SCI_GETMODEVENTMASK), 0);
    FMemo->SetText("a");
    EXPECT_EQ(FMemo->SendScintilla(QsciScintillaBase::SCI_GETMODEVENTMASK), 0);
}

TEST_F(MemoTest, TextEqualsTellsEveryDifference) {
    ASSERT_TRUE(FMemo->SetText("a\xE6\r\nb"));
    const String different[] = {"", "a\xE6\r\n", "a\xE6\r\nbb", "a\xE7\r\nb", "a\x88\r\nb", "a\xE6\nb", "aa\r\nb"};
    for (const String& text : different)
        EXPECT_FALSE(FMemo->TextEquals(text)) << testing::PrintToString(text);
    EXPECT_TRUE(FMemo->TextEquals("a\xE6\r\nb"));
}

TEST_F(MemoTest, CharactersOutsideTheCodePageBecomeQuestionMarksAsTheyEnter) {
    Type(QString::fromUtf8("жé€"));
    EXPECT_EQ(FMemo->Text(), "\xE6?\x88");

    FMemo->SetText("");
    QApplication::clipboard()->setText(QString::fromUtf8("Ё\t✓x"));
    FMemo->paste();
    EXPECT_EQ(FMemo->Text(), "\xA8\t?x");

    FMemo->SetText("");
    QInputMethodEvent input;
    input.setCommitString(QString::fromUtf8("日я"));
    QApplication::sendEvent(FMemo.get(), &input);
    EXPECT_EQ(FMemo->Text(), "?\xFF");
}

TEST_F(MemoTest, PastedLineBreaksBecomeCrLf) {
    QApplication::clipboard()->setText("a\nb\rc");
    FMemo->paste();
    EXPECT_EQ(FMemo->Text(), "a\r\nb\r\nc");
}

TEST_F(MemoTest, WholeTextSetEmptiesTheUndoHistoryAndPutsTheCaretAtTheStart) {
    Type("typed");
    ASSERT_TRUE(FMemo->isUndoAvailable());
    ASSERT_TRUE(FMemo->SetText("one\r\ntwo"));
    EXPECT_FALSE(FMemo->isUndoAvailable());
    int line = -1, index = -1;
    FMemo->getCursorPosition(&line, &index);
    EXPECT_EQ(line, 0);
    EXPECT_EQ(index, 0);
    ASSERT_TRUE(FMemo->SetText(""));
    EXPECT_EQ(FMemo->Text(), "");
}

TEST_F(MemoTest, ATextAboveTheCapacityIsRefusedAndTheOldOneStays) {
    ASSERT_TRUE(FMemo->SetText("old"));
    TMemo::TScopedCapacity capacity(10);
    EXPECT_FALSE(FMemo->SetText("0123456789A"));
    EXPECT_EQ(FMemo->Text(), "old");
    // Cyrillic letters take two bytes in the editor, so six of them are more than it holds.
    EXPECT_FALSE(FMemo->SetText("\xE0\xE1\xE2\xE3\xE4\xE5"));
    EXPECT_TRUE(FMemo->SetText("0123456789"));
    EXPECT_EQ(FMemo->Text(), "0123456789");
}

TEST(MemoCapacityTest, TheScopedCapacityPutsTheOldValueBack) {
    const std::size_t before = TMemo::Capacity;
    {
        TMemo::TScopedCapacity capacity(7);
        EXPECT_EQ(TMemo::Capacity, 7u);
    }
    EXPECT_EQ(TMemo::Capacity, before);
}

TEST_F(MemoTest, ARefusedSetKeepsTheCaretAndTheUndoHistory) {
    ASSERT_TRUE(FMemo->SetText("old"));
    FMemo->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, 3L);
    Type("er");
    TMemo::TScopedCapacity capacity(4);
    ASSERT_FALSE(FMemo->SetText("too long"));
    Type("!");
    EXPECT_EQ(FMemo->Text(), "older!");
    FMemo->undo();
    FMemo->undo();
    EXPECT_EQ(FMemo->Text(), "old");
}

TEST_F(MemoTest, AfterAWholeTextSetEnterStillPutsCrLfAndALetterIsStillOneCharacter) {
    ASSERT_TRUE(FMemo->SetText("\xE6"));
    FMemo->SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
    QTest::keyClick(FMemo.get(), Qt::Key_Return);
    Type(QString::fromUtf8("я"));
    QTest::keyClick(FMemo.get(), Qt::Key_Backspace);
    Type(QString::fromUtf8("ю"));
    EXPECT_EQ(FMemo->Text(), "\xE6\r\n\xFE");
}

struct TMemoryLimitCase {
    const char* Name;
    double Headroom; // in bytes of the new text
    bool Taken;
};

class MemoMemoryLimitTest : public MemoTest, public testing::WithParamInterface<TMemoryLimitCase> {};

TEST_P(MemoMemoryLimitTest, OutOfMemoryRefusesTheSetAndLeavesAWorkingEditorWithTheOldText) {
    // AddressSanitizer's allocator ends the process on exhausted memory instead of throwing std::bad_alloc.
    if (UnderAddressSanitizer)
        GTEST_SKIP()
            << "under AddressSanitizer an exhausted memory aborts the process instead of throwing std::bad_alloc";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const String old = Blocklist(1000);
    ASSERT_TRUE(FMemo->SetText(old));
    const String text = Blocklist(300000);
    EXPECT_EXIT(SetUnderLimit(*FMemo, old, text, GetParam().Headroom, GetParam().Taken), testing::ExitedWithCode(0),
                GetParam().Taken ? "set taken, text held" : "set refused, text held");
}

INSTANTIATE_TEST_SUITE_P(Headrooms, MemoMemoryLimitTest,
                         testing::Values(TMemoryLimitCase{"NoRoomForTheDocument", 0.5, false},
                                         TMemoryLimitCase{"RoomForTheBytesButNotTheLines", 1.05, false},
                                         TMemoryLimitCase{"RoomForTheTextButNotToEditIt", 1.6, false},
                                         TMemoryLimitCase{"RoomEnough", 4.0, true}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(MemoTest, LongLinesScrollSidewaysInsteadOfWrapping) {
    ASSERT_TRUE(FMemo->SetText(String(2000, 'x') + "\r\nnext"));
    EXPECT_EQ(FMemo->wrapMode(), QsciScintilla::WrapNone);
    EXPECT_EQ(FMemo->lines(), 2);
    EXPECT_EQ(FMemo->SendScintilla(QsciScintillaBase::SCI_WRAPCOUNT, 0UL), 1);
    EXPECT_EQ(FMemo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(FMemo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
}

namespace {

struct TKeyPress {
    Qt::Key Key;
    Qt::KeyboardModifiers Modifiers = Qt::NoModifier;
};

struct TKeyCase {
    const char* Name;
    long Anchor;
    long Caret;
    std::vector<TKeyPress> Keys;
    String Expected;
};

// Every case starts from this text; position 4 is before "two", position 13 inside "three".
const String KeyStart = "one two\r\n  three";
constexpr auto Ctrl = Qt::ControlModifier;
constexpr auto Shift = Qt::ShiftModifier;
constexpr auto Alt = Qt::AltModifier;

const TKeyCase KeyCases[] = {
    {"ALetterTypes", 4, 4, {{Qt::Key_X}}, "one xtwo\r\n  three"},
    {"CtrlLCutsNoLine", 4, 4, {{Qt::Key_L, Ctrl}}, KeyStart},
    {"CtrlShiftLDeletesNoLine", 4, 4, {{Qt::Key_L, Ctrl | Shift}}, KeyStart},
    {"CtrlTSwapsNoLines", 13, 13, {{Qt::Key_T, Ctrl}}, KeyStart},
    {"CtrlDDuplicatesNothing", 4, 7, {{Qt::Key_D, Ctrl}}, KeyStart},
    {"CtrlUChangesNoCase", 4, 7, {{Qt::Key_U, Ctrl}, {Qt::Key_U, Ctrl | Shift}}, KeyStart},
    {"CtrlDigitTypesNothing", 4, 4, {{Qt::Key_1, Ctrl}}, KeyStart},
    {"CtrlShiftBackspaceAndDeleteKeepTheLine",
     4,
     4,
     {{Qt::Key_Backspace, Ctrl | Shift}, {Qt::Key_Delete, Ctrl | Shift}},
     KeyStart},
    {"InsertDoesNotSwitchToOvertype", 4, 4, {{Qt::Key_Insert}, {Qt::Key_X}}, "one xtwo\r\n  three"},
    {"CtrlBracketsDoNotJumpByParagraphs",
     4,
     4,
     {{Qt::Key_BracketLeft, Ctrl}, {Qt::Key_BracketRight, Ctrl}, {Qt::Key_X}},
     "one xtwo\r\n  three"},
    {"AltShiftDownMakesNoRectangle", 4, 4, {{Qt::Key_Down, Alt | Shift}, {Qt::Key_X}}, "one xtwo\r\n  three"},
    {"EscapeLeavesTheText", 4, 4, {{Qt::Key_Escape}, {Qt::Key_X}}, "one xtwo\r\n  three"},
    {"AltBackspaceUndoes", 4, 4, {{Qt::Key_X}, {Qt::Key_Backspace, Alt}}, KeyStart},
    {"CtrlZUndoesAndCtrlYRedoes", 4, 4, {{Qt::Key_X}, {Qt::Key_Z, Ctrl}, {Qt::Key_Y, Ctrl}}, "one xtwo\r\n  three"},
    {"DeleteTakesTheNextCharacter", 4, 4, {{Qt::Key_Delete}}, "one wo\r\n  three"},
    {"BackspaceTakesThePreviousCharacter", 4, 4, {{Qt::Key_Backspace}, {Qt::Key_Backspace, Shift}}, "ontwo\r\n  three"},
    {"CtrlBackspaceTakesTheWordBefore", 4, 4, {{Qt::Key_Backspace, Ctrl}}, "two\r\n  three"},
    {"CtrlDeleteTakesTheRestOfTheLine", 4, 4, {{Qt::Key_Delete, Ctrl}}, "one \r\n  three"},
    {"ShiftDeleteCutsAndShiftInsertPastes",
     4,
     7,
     {{Qt::Key_Delete, Shift}, {Qt::Key_Insert, Shift}, {Qt::Key_Insert, Shift}},
     "one twotwo\r\n  three"},
    {"CtrlInsertCopies",
     4,
     7,
     {{Qt::Key_Insert, Ctrl}, {Qt::Key_Home, Ctrl}, {Qt::Key_V, Ctrl}},
     "twoone two\r\n  three"},
    {"CtrlXCutsAndCtrlCCopies",
     0,
     4,
     {{Qt::Key_X, Ctrl},
      {Qt::Key_End},
      {Qt::Key_V, Ctrl},
      {Qt::Key_A, Ctrl},
      {Qt::Key_C, Ctrl},
      {Qt::Key_End, Ctrl},
      {Qt::Key_V, Ctrl}},
     "twoone \r\n  threetwoone \r\n  three"},
    {"CtrlASelectsAll", 4, 4, {{Qt::Key_A, Ctrl}, {Qt::Key_X}}, "x"},
    {"EveryEnterPutsCrLf",
     4,
     4,
     {{Qt::Key_Return}, {Qt::Key_Return, Shift}, {Qt::Key_Return, Ctrl}, {Qt::Key_Enter}},
     "one \r\n\r\n\r\n\r\ntwo\r\n  three"},
    {"HomeGoesToTheStartOfTheLine", 13, 13, {{Qt::Key_Home}, {Qt::Key_X}}, "one two\r\nx  three"},
    {"EndGoesToTheEndOfTheLine", 4, 4, {{Qt::Key_End}, {Qt::Key_X}}, "one twox\r\n  three"},
    {"CtrlHomeAndCtrlEndGoToTheEnds",
     4,
     4,
     {{Qt::Key_Home, Ctrl}, {Qt::Key_X}, {Qt::Key_End, Ctrl}, {Qt::Key_Y}},
     "xone two\r\n  threey"},
    {"CtrlArrowsGoByWord",
     6,
     6,
     {{Qt::Key_Left, Ctrl}, {Qt::Key_X}, {Qt::Key_Right, Ctrl}, {Qt::Key_Y}},
     "one xtwoy\r\n  three"},
    {"ArrowsGoByCharacterAndLine",
     4,
     4,
     {{Qt::Key_Right}, {Qt::Key_Down}, {Qt::Key_X}, {Qt::Key_Left}, {Qt::Key_Left}, {Qt::Key_Up}, {Qt::Key_Y}},
     "one ytwo\r\n  thrxee"},
    {"PagesGoToTheEnds",
     4,
     4,
     {{Qt::Key_PageDown}, {Qt::Key_X}, {Qt::Key_PageUp}, {Qt::Key_Y}},
     "one twoy\r\n  threex"},
    {"ShiftSelectsByCharacterAndWord",
     4,
     4,
     {{Qt::Key_Right, Shift}, {Qt::Key_Right, Ctrl | Shift}, {Qt::Key_Delete}},
     "one \r\n  three"},
    {"ShiftSelectsToTheLineEnds",
     6,
     6,
     {{Qt::Key_End, Shift}, {Qt::Key_Delete}, {Qt::Key_Home, Shift}, {Qt::Key_Delete}},
     "\r\n  three"},
    {"ShiftSelectsToTheTextEnds",
     6,
     6,
     {{Qt::Key_End, Ctrl | Shift},
      {Qt::Key_Delete},
      {Qt::Key_Left, Shift},
      {Qt::Key_Left, Ctrl | Shift},
      {Qt::Key_Delete},
      {Qt::Key_Home, Ctrl | Shift},
      {Qt::Key_Delete}},
     ""},
    {"ShiftSelectsByLineDownwards", 4, 4, {{Qt::Key_Down, Shift}, {Qt::Key_Delete}}, "one ree"},
    {"ShiftSelectsByLineUpwards", 13, 13, {{Qt::Key_Up, Shift}, {Qt::Key_Delete}}, "one ree"},
    {"ShiftSelectsByPageDownwards", 4, 4, {{Qt::Key_PageDown, Shift}, {Qt::Key_Delete}}, "one "},
    {"ShiftSelectsByPageUpwards", 13, 13, {{Qt::Key_PageUp, Shift}, {Qt::Key_Delete}}, "ree"},
};

class MemoKeyTest : public MemoTest, public testing::WithParamInterface<TKeyCase> {};

} // namespace

TEST_P(MemoKeyTest, OnlyTheKeysOfAnEditControlChangeTheText) {
    ASSERT_TRUE(FMemo->SetText(KeyStart));
    Select(GetParam().Anchor, GetParam().Caret);
    for (const TKeyPress& key : GetParam().Keys)
        Press(key.Key, key.Modifiers);
    EXPECT_EQ(FMemo->Text(), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(Keys, MemoKeyTest, testing::ValuesIn(KeyCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(MemoTest, NeitherKeysNorCtrlWithTheWheelZoom) {
    ASSERT_TRUE(FMemo->SetText(KeyStart));
    Press(Qt::Key_Plus, Ctrl | Qt::KeypadModifier);
    Press(Qt::Key_Minus, Ctrl);
    Press(Qt::Key_Plus, Ctrl);
    QWidget* viewport = FMemo->viewport();
    const QPointF point(10, 10);
    QWheelEvent wheel(point, viewport->mapToGlobal(point), QPoint(), QPoint(0, 120), Qt::NoButton, Ctrl,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &wheel);
    EXPECT_EQ(FMemo->SendScintilla(QsciScintillaBase::SCI_GETZOOM), 0);
}

TEST_F(MemoTest, APressInsideTheSelectionPutsTheCaretThereSoThatNothingIsDragged) {
    ASSERT_TRUE(FMemo->SetText(KeyStart));
    Select(4, 7);
    QTest::mousePress(FMemo->viewport(), Qt::LeftButton, Qt::NoModifier, PointOf(5));
    EXPECT_EQ(FMemo->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART), 5);
    EXPECT_EQ(FMemo->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONEND), 5);
    QTest::mouseRelease(FMemo->viewport(), Qt::LeftButton, Qt::NoModifier, PointOf(5));
    EXPECT_EQ(FMemo->Text(), KeyStart);
}

TEST_F(MemoTest, DroppedTextIsNotTaken) {
    ASSERT_TRUE(FMemo->SetText(KeyStart));
    QMimeData data;
    data.setText("dropped");
    QDragEnterEvent enter(PointOf(4), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(FMemo->viewport(), &enter);
    EXPECT_FALSE(enter.isAccepted());
    QDropEvent drop(PointOf(4), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(FMemo->viewport(), &drop);
    EXPECT_EQ(FMemo->Text(), KeyStart);
}

TEST_F(MemoTest, NoModifierMakesADragSelectARectangle) {
    ASSERT_TRUE(FMemo->SetText(KeyStart));
    for (Qt::KeyboardModifiers modifiers : {Qt::KeyboardModifiers(Alt), Qt::KeyboardModifiers(Ctrl), Ctrl | Alt}) {
        Select(0, 0);
        QTest::mousePress(FMemo->viewport(), Qt::LeftButton, modifiers, PointOf(1));
        QMouseEvent move(QEvent::MouseMove, PointOf(13), FMemo->viewport()->mapToGlobal(PointOf(13)), Qt::NoButton,
                         Qt::LeftButton, modifiers);
        QApplication::sendEvent(FMemo->viewport(), &move);
        QTest::mouseRelease(FMemo->viewport(), Qt::LeftButton, modifiers, PointOf(13));
        EXPECT_EQ(FMemo->SendScintilla(QsciScintillaBase::SCI_SELECTIONISRECTANGLE), 0) << modifiers;
        EXPECT_EQ(FMemo->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONS), 1) << modifiers;
    }
}

TEST_F(MemoTest, TheMiddleButtonPastesNothing) {
    if (!QApplication::clipboard()->supportsSelection())
        GTEST_SKIP() << "this platform has no selection clipboard for the middle button to paste";
    ASSERT_TRUE(FMemo->SetText(KeyStart));
    QApplication::clipboard()->setText("pasted", QClipboard::Selection);
    QTest::mouseClick(FMemo->viewport(), Qt::MiddleButton, Qt::NoModifier, PointOf(4));
    EXPECT_EQ(FMemo->Text(), KeyStart);
}

namespace {

struct TMenuCase {
    const char* Name;
    String Text;
    long Anchor;
    long Caret;
    bool Typed;
    bool ClipboardText;
    std::vector<bool> Enabled;
};

const TMenuCase MenuCases[] = {
    {"EmptyEditor", "", 0, 0, false, false, {false, false, false, false, false, false}},
    {"TextWithoutSelection", "abc", 1, 1, false, true, {false, false, false, true, false, true}},
    {"SelectionAfterTyping", "abc", 1, 2, true, false, {true, true, true, false, true, true}},
    {"AllSelected", "abc", 0, 3, false, true, {false, true, true, true, true, false}},
};

class MemoMenuTest : public MemoTest, public testing::WithParamInterface<TMenuCase> {};

} // namespace

TEST_P(MemoMenuTest, TheRightClickMenuIsTheEditControlsInRussianWithItemsThatCannotActGreyedOut) {
    const TMenuCase& menuCase = GetParam();
    ASSERT_TRUE(FMemo->SetText(menuCase.Text));
    if (menuCase.Typed) {
        Type("z");
        Press(Qt::Key_Backspace, Qt::NoModifier);
    }
    Select(menuCase.Anchor, menuCase.Caret);
    if (menuCase.ClipboardText)
        QApplication::clipboard()->setText("clip");
    else
        QApplication::clipboard()->clear();

    const QPoint point = PointOf(0);
    QContextMenuEvent event(QContextMenuEvent::Mouse, point, FMemo->viewport()->mapToGlobal(point));
    QApplication::sendEvent(FMemo->viewport(), &event);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    QStringList captions;
    std::vector<bool> enabled;
    for (QAction* action : menu->actions())
        if (!action->isSeparator()) {
            captions.append(action->text());
            enabled.push_back(action->isEnabled());
        }
    menu->close();
    EXPECT_EQ(captions, QString::fromUtf8("Отменить|Вырезать|Копировать|Вставить|Удалить|Выделить все").split('|'));
    EXPECT_EQ(enabled, menuCase.Enabled);
}

INSTANTIATE_TEST_SUITE_P(States, MemoMenuTest, testing::ValuesIn(MenuCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(MemoTest, TheMenuItemsActOnTheText) {
    ASSERT_TRUE(FMemo->SetText("one two"));
    Select(0, 4);
    auto run = [&](const char* caption) {
        std::unique_ptr<QMenu> menu(FMemo->CreateEditMenu());
        for (QAction* action : menu->actions())
            if (action->text() == QString::fromUtf8(caption))
                action->trigger();
    };
    run("Вырезать");
    EXPECT_EQ(FMemo->Text(), "two");
    run("Вставить");
    EXPECT_EQ(FMemo->Text(), "one two");
    run("Отменить");
    EXPECT_EQ(FMemo->Text(), "two");
    run("Выделить все");
    run("Копировать");
    run("Удалить");
    EXPECT_EQ(FMemo->Text(), "");
    run("Вставить");
    EXPECT_EQ(FMemo->Text(), "two");
}

// The editor's behaviour that every back end has, through the widget driver.
#include "platform/widgets/Memo.h"
#include "tests/platform/MemoFixture.h"
#include "tests/support/System.h"
#include "tests/support/WidgetDriver.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

String AllBytesButNul() {
    String bytes;
    for (int byte = 1; byte < 256; ++byte)
        bytes += static_cast<char>(byte);
    return bytes;
}

} // namespace

TEST_F(MemoTest, EnterPutsCrLfIntoTheText) {
    Type("ab");
    Press(kReturn, ssNone);
    Type("c");
    Press(kKeypadEnter, ssNone);
    EXPECT_EQ(FMemo->Text(), "ab\r\nc\r\n");
}

TEST_F(MemoTest, PastedLineBreaksBecomeCrLfByTheLoadsRule) {
    const struct {
        const char* Pasted;
        const char* Text;
    } cases[] = {
        {"a\nb", "xa\r\nby"},         {"a\rb", "xa\r\nby"}, {"a\r\nb", "xa\r\nby"}, {"a\n\rb", "xa\r\n\r\nby"},
        {"a\r\r\nb", "xa\r\n\r\nby"}, {"a\r", "xa\r\ny"},   {"\na", "x\r\nay"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.Pasted)));
        ASSERT_TRUE(FMemo->SetText("xy"));
        Select(1, 1);
        PutOnClipboard(c.Pasted);
        Press(Key('V'), ssCtrl);
        EXPECT_EQ(FMemo->Text(), c.Text);
    }
}

TEST_F(MemoTest, TabLeavesTheTextAndTheFocusWhereTheyWere) {
    Type("x");
    Press(kTab, ssNone);
    Press(kTab, ssShift);
    EXPECT_EQ(FMemo->Text(), "x");
    EXPECT_TRUE(FMemo->Focused());
}

TEST_F(MemoTest, TheSelectionIsHiddenWhileTheEditorLacksTheFocusAndShownWhenItHasIt) {
    ASSERT_TRUE(FMemo->SetText("0.0.0.0 ads.example\r\n0.0.0.0 more.example"));
    auto differing = [](const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
        long count = a.size() == b.size() ? 0 : -1;
        for (std::size_t i = 0; count >= 0 && i < a.size(); ++i)
            count += a[i] != b[i];
        return count;
    };
    // Another window takes the focus, as when the user turns to another program.
    TMemo other(nullptr);
    ASSERT_TRUE(ShowAlone(other, 200, 100));
    ASSERT_TRUE(WaitFor([&] { return !HasTheFocus(*FMemo); }));
    const std::vector<std::uint32_t> unselected = DrawnPixels(*FMemo);
    Select(0, 40);
    EXPECT_EQ(differing(DrawnPixels(*FMemo), unselected), 0);
    // Back with the focus, the selection is drawn: far more pixels than a caret's change.
    ASSERT_TRUE(ShowAlone(*FMemo, 400, 300));
    ASSERT_TRUE(WaitFor([&] { return HasTheFocus(*FMemo); }));
    EXPECT_GT(differing(DrawnPixels(*FMemo), unselected), 200);
}

TEST_F(MemoTest, EveryByteButNulSurvivesTheEditor) {
    const String bytes = AllBytesButNul() + "\r\n" + AllBytesButNul();
    ASSERT_TRUE(FMemo->SetText(bytes));
    EXPECT_EQ(FMemo->Text(), bytes);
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
        // The system's edit control on Windows holds UTF-16: every text but the empty one is converted there.
        EXPECT_EQ(storage.empty(), !c.Converted && !(OnWindows && !c.Text.empty()));
    }
}

TEST_F(MemoTest, TextBytesGiveALetterTypedOrPastedIntoAnAsciiTextInTheCodePage) {
    const struct {
        const char* Name;
        void (*Insert)(TMemo&);
    } cases[] = {
        {"typed", [](TMemo& memo) { TypeText(memo, "ж"); }},
        {"pasted",
         [](TMemo& memo) {
             PutOnClipboard("ж");
             PressKey(memo, Key('V'), ssCtrl);
         }},
        {"typed, removed and brought back by undo",
         [](TMemo& memo) {
             TypeText(memo, "ж");
             PressKey(memo, kBackspace);
             PressKey(memo, Key('Z'), ssCtrl);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_TRUE(FMemo->SetText("127.0.0.1 localhost"));
        Select(3, 3);
        c.Insert(*FMemo);
        String storage;
        EXPECT_EQ(FMemo->TextBytes(storage), "127\xE6.0.0.1 localhost");
    }
}

TEST_F(MemoTest, ATextAboveTheCapacityIsRefusedAndTheOldOneStays) {
    ASSERT_TRUE(FMemo->SetText("old"));
    TScopedOverride capacity(TMemo::Capacity, 10);
    EXPECT_FALSE(FMemo->SetText("0123456789A"));
    EXPECT_EQ(FMemo->Text(), "old");
    // Cyrillic letters take two bytes in the editor, so six of them are more than it holds.
    EXPECT_FALSE(FMemo->SetText("\xE0\xE1\xE2\xE3\xE4\xE5"));
    EXPECT_TRUE(FMemo->SetText("0123456789"));
    EXPECT_EQ(FMemo->Text(), "0123456789");
}

TEST_F(MemoTest, ATextInPiecesIsJoinedConvertedAndHeldToTheCapacity) {
    auto setInPieces = [this](std::size_t length, std::vector<String> parts) {
        const auto text = FMemo->NewText(length);
        for (const String& part : parts)
            if (!text->Append(part))
                return false;
        return text->Commit();
    };
    ASSERT_TRUE(FMemo->SetText("old"));
    // The length given beforehand is the ANSI one; Cyrillic letters grow the document as they come.
    ASSERT_TRUE(setInPieces(9, {"ab\r", "\n\xE0\xE1", "", "\xE2\r\n"}));
    EXPECT_EQ(FMemo->Text(), "ab\r\n\xE0\xE1\xE2\r\n");

    TScopedOverride capacity(TMemo::Capacity, 10);
    EXPECT_FALSE(setInPieces(11, {"0123456789A"}));
    EXPECT_FALSE(setInPieces(6, {"\xE0\xE1\xE2", "\xE3\xE4\xE5"}));
    EXPECT_EQ(FMemo->Text(), "ab\r\n\xE0\xE1\xE2\r\n");
}

TEST_F(MemoTest, ATextInPiecesLeftUncommittedKeepsTheOldTextAndItsUndo) {
    ASSERT_TRUE(FMemo->SetText("old"));
    Type("er");
    {
        const auto text = FMemo->NewText(8);
        ASSERT_TRUE(text->Append("new "));
        // Until the commit, the editor is the user's as it was.
        EXPECT_EQ(FMemo->Text(), "erold");
    }
    EXPECT_EQ(FMemo->Text(), "erold");
    Press(Key('Z'), ssCtrl);
    EXPECT_EQ(FMemo->Text(), "old");
}

// The undo of the system's multi-line edit control: one change kept, a run of typing, of Backspace or of Delete at
// one place, with the replacement of a selection and the typing that follows it as one; an undo of it is itself the
// change kept, so that Ctrl+Z and Alt+Backspace go to and fro between the two texts, and Ctrl+Y right after an undo
// does the same.
TEST_F(MemoTest, UndoTakesBackTheOneChangeKeptAndASecondUndoPutsItBack) {
    using TAction = std::function<void(TMemo&)>;
    const auto press = [](TKey key, TShiftState shift = ssNone, int times = 1) -> TAction {
        return [=](TMemo& memo) {
            for (int i = 0; i < times; ++i)
                PressKey(memo, key, shift);
        };
    };
    const auto type = [](const char* text) -> TAction { return [=](TMemo& memo) { TypeText(memo, text); }; };
    const auto select = [](long anchor, long caret) -> TAction {
        return [=](TMemo& memo) { SelectText(memo, anchor, caret); };
    };
    const TAction undo = press(Key('Z'), ssCtrl);
    const struct {
        const char* Name;
        std::vector<TAction> Actions;
        /// The text after the actions, and after each undo that follows, up to three.
        std::vector<String> Texts;
    } cases[] = {
        {"a selection replaced by typing, undone",
         {select(4, 7), type("new words")},
         {"one new words\r\n  three", KeyStart, "one new words\r\n  three", KeyStart}},
        {"all selected and replaced by typing, undone",
         {press(Key('A'), ssCtrl), type("new words")},
         {"new words", KeyStart, "new words"}},
        {"a selection replaced by a paste, undone",
         {select(4, 7), [](TMemo&) { PutOnClipboard("2\r\n3"); }, press(Key('V'), ssCtrl)},
         {"one 2\r\n3\r\n  three", KeyStart, "one 2\r\n3\r\n  three"}},
        {"a run of typing, undone", {select(4, 4), type("abc")}, {"one abctwo\r\n  three", KeyStart}},
        {"a run of Backspace, undone", {select(7, 7), press(kBackspace, ssNone, 3)}, {"one \r\n  three", KeyStart}},
        {"a run of Delete, undone", {select(4, 4), press(kDelete, ssNone, 3)}, {"one \r\n  three", KeyStart}},
        {"Backspace, then typing in its place, undone",
         {select(7, 7), press(kBackspace, ssNone, 3), type("2")},
         {"one 2\r\n  three", KeyStart, "one 2\r\n  three"}},
        {"typing in two places: only the second is kept",
         {select(4, 4), type("x"), press(kEnd), type("y")},
         {"one xtwoy\r\n  three", "one xtwo\r\n  three", "one xtwoy\r\n  three", "one xtwo\r\n  three"}},
        {"a removal after typing in another place: only the removal is kept",
         {select(4, 4), type("x"), select(13, 15), press(kDelete)},
         {"one xtwo\r\n  tee", "one xtwo\r\n  three", "one xtwo\r\n  tee"}},
        {"typing, undone with Alt+Backspace",
         {select(4, 4), type("xy"), press(kBackspace, ssAlt)},
         {KeyStart, "one xytwo\r\n  three", KeyStart}},
        {"typing, undone and put back with Alt+Backspace",
         {select(4, 4), type("xy"), press(kBackspace, ssAlt, 2)},
         {"one xytwo\r\n  three", KeyStart}},
        {"typing, undone, then Ctrl+Y",
         {select(4, 4), type("xy"), undo, press(Key('Y'), ssCtrl)},
         {"one xytwo\r\n  three", KeyStart}},
        {"typing, undone, then Ctrl+Y twice: the second does nothing",
         {select(4, 4), type("xy"), undo, press(Key('Y'), ssCtrl, 2)},
         {"one xytwo\r\n  three", KeyStart}},
        {"Ctrl+Y without an undo before it does nothing",
         {select(4, 4), type("xy"), press(Key('Y'), ssCtrl)},
         {"one xytwo\r\n  three", KeyStart}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_TRUE(FMemo->SetText(KeyStart));
        for (const TAction& action : c.Actions)
            action(*FMemo);
        ASSERT_EQ(FMemo->Text(), c.Texts.front());
        for (std::size_t i = 1; i < c.Texts.size(); ++i) {
            SCOPED_TRACE("undo " + std::to_string(i));
            undo(*FMemo);
            EXPECT_EQ(FMemo->Text(), c.Texts[i]);
        }
    }
}

TEST(MemoCapacityTest, TheScopedCapacityPutsTheOldValueBack) {
    const std::size_t before = TMemo::Capacity;
    {
        TScopedOverride capacity(TMemo::Capacity, 7);
        EXPECT_EQ(TMemo::Capacity, 7u);
    }
    EXPECT_EQ(TMemo::Capacity, before);
}

namespace {

struct TKeyPress {
    TKey Key;
    TShiftState Modifiers = ssNone;
};

struct TKeyCase {
    const char* Name;
    long Anchor;
    long Caret;
    std::vector<TKeyPress> Keys;
    String Expected;
    /// How the editor on Windows differs, when it does: the system's edit control's own rule, which the row does
    /// not hold it to.
    const char* OnWindows = nullptr;
};

/// The system's edit control pages by the caret's place on the screen and stops at the last line's place, not at
/// the text's end.
constexpr const char* PagesBySystem = "Page Down moves the caret by screen lines, as the system's edit control does";

constexpr TShiftState Ctrl = ssCtrl;
constexpr TShiftState Shift = ssShift;
constexpr TShiftState Alt = ssAlt;

const TKeyCase KeyCases[] = {
    {"ALetterTypes", 4, 4, {{Key('X')}}, "one xtwo\r\n  three"},
    {"CtrlLCutsNoLine", 4, 4, {{Key('L'), Ctrl}}, KeyStart},
    {"CtrlShiftLDeletesNoLine", 4, 4, {{Key('L'), Ctrl | Shift}}, KeyStart},
    {"CtrlTSwapsNoLines", 13, 13, {{Key('T'), Ctrl}}, KeyStart},
    {"CtrlDDuplicatesNothing", 4, 7, {{Key('D'), Ctrl}}, KeyStart},
    {"CtrlUChangesNoCase", 4, 7, {{Key('U'), Ctrl}, {Key('U'), Ctrl | Shift}}, KeyStart},
    {"CtrlDigitTypesNothing", 4, 4, {{Key('1'), Ctrl}}, KeyStart},
    {"CtrlShiftBackspaceAndDeleteKeepTheLine", 4, 4, {{kBackspace, Ctrl | Shift}, {kDelete, Ctrl | Shift}}, KeyStart},
    {"InsertDoesNotSwitchToOvertype", 4, 4, {{kInsert}, {Key('X')}}, "one xtwo\r\n  three"},
    {"CtrlBracketsDoNotJumpByParagraphs",
     4,
     4,
     {{kBracketLeft, Ctrl}, {kBracketRight, Ctrl}, {Key('X')}},
     "one xtwo\r\n  three"},
    {"AltShiftDownMakesNoRectangle", 4, 4, {{kDown, Alt | Shift}, {Key('X')}}, "one xtwo\r\n  three"},
    {"EscapeLeavesTheText", 4, 4, {{kEscape}, {Key('X')}}, "one xtwo\r\n  three"},
    {"AltBackspaceUndoes", 4, 4, {{Key('X')}, {kBackspace, Alt}}, KeyStart},
    {"CtrlZUndoesAndCtrlYRedoes", 4, 4, {{Key('X')}, {Key('Z'), Ctrl}, {Key('Y'), Ctrl}}, "one xtwo\r\n  three"},
    {"CtrlYRedoesNothingOnceANewChangeFollowsTheUndo",
     4,
     4,
     {{Key('X')}, {Key('Z'), Ctrl}, {Key('W')}, {Key('Y'), Ctrl}},
     "one wtwo\r\n  three"},
    {"DeleteTakesTheNextCharacter", 4, 4, {{kDelete}}, "one wo\r\n  three"},
    {"BackspaceTakesThePreviousCharacter", 4, 4, {{kBackspace}, {kBackspace, Shift}}, "ontwo\r\n  three"},
    {"CtrlBackspaceTakesTheWordBefore", 4, 4, {{kBackspace, Ctrl}}, "two\r\n  three"},
    {"CtrlDeleteTakesTheRestOfTheLine", 4, 4, {{kDelete, Ctrl}}, "one \r\n  three"},
    {"ShiftDeleteCutsAndShiftInsertPastes",
     4,
     7,
     {{kDelete, Shift}, {kInsert, Shift}, {kInsert, Shift}},
     "one twotwo\r\n  three"},
    {"CtrlInsertCopies", 4, 7, {{kInsert, Ctrl}, {kHome, Ctrl}, {Key('V'), Ctrl}}, "twoone two\r\n  three"},
    {"CtrlXCutsAndCtrlCCopies",
     0,
     4,
     {{Key('X'), Ctrl}, {kEnd}, {Key('V'), Ctrl}, {Key('A'), Ctrl}, {Key('C'), Ctrl}, {kEnd, Ctrl}, {Key('V'), Ctrl}},
     "twoone \r\n  threetwoone \r\n  three"},
    {"CtrlASelectsAll", 4, 4, {{Key('A'), Ctrl}, {Key('X')}}, "x"},
    {"EveryEnterPutsCrLf",
     4,
     4,
     {{kReturn}, {kReturn, Shift}, {kReturn, Ctrl}, {kKeypadEnter}},
     "one \r\n\r\n\r\n\r\ntwo\r\n  three"},
    {"HomeGoesToTheStartOfTheLine", 13, 13, {{kHome}, {Key('X')}}, "one two\r\nx  three"},
    {"EndGoesToTheEndOfTheLine", 4, 4, {{kEnd}, {Key('X')}}, "one twox\r\n  three"},
    {"CtrlHomeAndCtrlEndGoToTheEnds",
     4,
     4,
     {{kHome, Ctrl}, {Key('X')}, {kEnd, Ctrl}, {Key('Y')}},
     "xone two\r\n  threey"},
    {"CtrlArrowsGoByWord", 6, 6, {{kLeft, Ctrl}, {Key('X')}, {kRight, Ctrl}, {Key('Y')}}, "one xtwoy\r\n  three"},
    {"ArrowsGoByCharacterAndLine",
     4,
     4,
     {{kRight}, {kDown}, {Key('X')}, {kLeft}, {kLeft}, {kUp}, {Key('Y')}},
     "one ytwo\r\n  thrxee"},
    {"PagesGoToTheEnds", 4, 4, {{kPageDown}, {Key('X')}, {kPageUp}, {Key('Y')}}, "one twoy\r\n  threex", PagesBySystem},
    {"ShiftSelectsByCharacterAndWord", 4, 4, {{kRight, Shift}, {kRight, Ctrl | Shift}, {kDelete}}, "one \r\n  three"},
    {"ShiftSelectsToTheLineEnds", 6, 6, {{kEnd, Shift}, {kDelete}, {kHome, Shift}, {kDelete}}, "\r\n  three"},
    {"ShiftSelectsToTheTextEnds",
     6,
     6,
     {{kEnd, Ctrl | Shift},
      {kDelete},
      {kLeft, Shift},
      {kLeft, Ctrl | Shift},
      {kDelete},
      {kHome, Ctrl | Shift},
      {kDelete}},
     ""},
    {"ShiftSelectsByLineDownwards", 4, 4, {{kDown, Shift}, {kDelete}}, "one ree"},
    {"ShiftSelectsByLineUpwards", 13, 13, {{kUp, Shift}, {kDelete}}, "one ree"},
    {"ShiftSelectsByPageDownwards", 4, 4, {{kPageDown, Shift}, {kDelete}}, "one ", PagesBySystem},
    {"ShiftSelectsByPageUpwards", 13, 13, {{kPageUp, Shift}, {kDelete}}, "ree"},
};

class MemoKeyTest : public MemoTest, public testing::WithParamInterface<TKeyCase> {};

} // namespace

TEST_P(MemoKeyTest, OnlyTheKeysOfAnEditControlChangeTheText) {
    if (OnWindows && GetParam().OnWindows)
        GTEST_SKIP() << GetParam().OnWindows;
    ASSERT_TRUE(FMemo->SetText(KeyStart));
    Select(GetParam().Anchor, GetParam().Caret);
    for (const TKeyPress& key : GetParam().Keys)
        Press(key.Key, key.Modifiers);
    EXPECT_EQ(FMemo->Text(), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(Keys, MemoKeyTest, testing::ValuesIn(KeyCases),
                         [](const auto& info) { return std::string(info.param.Name); });

#include "platform/widgets/Memo.h"

#include <gtest/gtest.h>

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

// AddressSanitizer's allocator ends the process on exhausted memory instead of throwing std::bad_alloc.
#if defined(__SANITIZE_ADDRESS__)
#define PLOMRIK_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PLOMRIK_ASAN 1
#endif
#endif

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
                      static_cast<int>(FMemo->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL, position)) + 2);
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
    const std::size_t limit = AddressSpaceInUse() + static_cast<std::size_t>(headroom * static_cast<double>(text.size()));
    struct rlimit rlimit {};
    getrlimit(RLIMIT_AS, &rlimit);
    rlimit.rlim_cur = limit;
    setrlimit(RLIMIT_AS, &rlimit);
    const bool set = memo.SetText(text);
    QTest::keyClick(&memo, Qt::Key_X);
    const bool held = memo.Text() == "x" + (set ? text : old);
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
#ifdef PLOMRIK_ASAN
    GTEST_SKIP() << "under AddressSanitizer an exhausted memory aborts the process instead of throwing std::bad_alloc";
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const String old = Blocklist(1000);
    ASSERT_TRUE(FMemo->SetText(old));
    const String text = Blocklist(300000);
    EXPECT_EXIT(SetUnderLimit(*FMemo, old, text, GetParam().Headroom, GetParam().Taken), testing::ExitedWithCode(0),
                GetParam().Taken ? "set taken, text held" : "set refused, text held");
#endif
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

#include "platform/widgets/Memo.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QTest>

#include <memory>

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

    std::unique_ptr<TMemo> FMemo;
};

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
    const std::size_t saved = TMemo::Capacity;
    TMemo::Capacity = 10;
    EXPECT_FALSE(FMemo->SetText("0123456789A"));
    // Cyrillic letters take two bytes in the editor, so six of them are more than it holds.
    EXPECT_FALSE(FMemo->SetText("\xE0\xE1\xE2\xE3\xE4\xE5"));
    EXPECT_TRUE(FMemo->SetText("0123456789"));
    TMemo::Capacity = saved;
    EXPECT_EQ(FMemo->Text(), "0123456789");
}

TEST_F(MemoTest, LongLinesScrollSidewaysInsteadOfWrapping) {
    ASSERT_TRUE(FMemo->SetText(String(2000, 'x') + "\r\nnext"));
    EXPECT_EQ(FMemo->wrapMode(), QsciScintilla::WrapNone);
    EXPECT_EQ(FMemo->lines(), 2);
    EXPECT_EQ(FMemo->SendScintilla(QsciScintillaBase::SCI_WRAPCOUNT, 0UL), 1);
    EXPECT_EQ(FMemo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(FMemo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
}

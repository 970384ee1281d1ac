// The editor's behaviour on Qt, and what only Qt's editor shows.
#include "platform/CodePage.h"
#include "platform/widgets/Memo.h"
#include "platform/widgets/qt/Memo.h"
#include "platform/widgets/qt/MemoAccessible.h"
#include "tests/platform/MemoFixture.h"
#include "tests/support/Sanitizers.h"
#include "tests/support/WidgetDriver.h"
#include "tests/support/posix/AddressSpace.h"
#include "tests/support/qt/ActiveAccessibility.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QImage>
#include <QInputMethodEvent>
#include <QMenu>
#include <QMimeData>
#include <QPalette>
#include <QPixmap>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <sys/resource.h>

namespace {

/// The viewport point of a text position.
QPoint PointOf(TMemoEditor& memo, long position) {
    return QPoint(static_cast<int>(memo.SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL, position)),
                  static_cast<int>(memo.SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL, position)) + 2);
}

/// Many lines, as a blocklist has them.
String Blocklist(int lines) {
    String text;
    for (int i = 0; i < lines; ++i)
        text += "0.0.0.0 ads-" + std::to_string(i) + ".tracker-network.example\r\n";
    return text;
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
    PressKey(memo, Key('X'));
    // A taken text is checked without a copy of it, for which the limit leaves no room.
    const bool held =
        set ? EditorOf(memo).SendScintilla(QsciScintillaBase::SCI_GETLENGTH) == static_cast<long>(text.size()) + 1 &&
                  EditorOf(memo).SendScintilla(QsciScintillaBase::SCI_GETCHARAT, 0UL) == 'x'
            : memo.Text() == "x" + old;
    std::fprintf(stderr, "set %s, text %s\n", set ? "taken" : "refused", held ? "held" : "damaged");
    std::fflush(stderr);
    std::_Exit(set == taken && held ? 0 : 1);
}

} // namespace

TEST_F(MemoTest, TheTextIsDrawnInAFixedPitchFace) {
    // Whatever fonts the machine has: every character takes the same width.
    const long wide = EditorOf(*FMemo).SendScintilla(QsciScintillaBase::SCI_TEXTWIDTH, 0UL, "WWWWWWWWWW");
    const long narrow = EditorOf(*FMemo).SendScintilla(QsciScintillaBase::SCI_TEXTWIDTH, 0UL, "iiiiiiiiii");
    EXPECT_GT(narrow, 0);
    EXPECT_EQ(wide, narrow);
}

TEST_F(MemoTest, TheEditorIsANamedEditableTextWhoseOffsetsAreCharactersWithOrWithoutAssistiveTechnology) {
    // Two-byte Cyrillic letters in UTF-8, CR LF breaks: byte positions and character offsets part at once.
    FMemo->SetText(AnsiText(u8"ж 127.0.0.1 хост\r\nвторая\r\n"));
    for (const bool active : {false, true}) {
        SCOPED_TRACE(active ? "active" : "inactive");
        std::optional<TActiveAccessibility> accessibility;
        if (active)
            accessibility.emplace();
        ASSERT_EQ(QAccessible::isActive(), active);
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&EditorOf(*FMemo));
        ASSERT_NE(accessible, nullptr);
        EXPECT_EQ(accessible->role(), QAccessible::EditableText);
        EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("hosts"));
        // The base class's own interface, which counts from the start of the text at every key, never comes back,
        // nor its events: it sends one for each notification after a change, and Scintilla sends only those before
        // a change, which the editor counts without counting characters.
        EXPECT_NE(dynamic_cast<TMemoAccessible*>(accessible), nullptr);
        constexpr long Before = QsciScintillaBase::SC_MOD_BEFOREINSERT | QsciScintillaBase::SC_MOD_BEFOREDELETE;
        EXPECT_EQ(EditorOf(*FMemo).SendScintilla(QsciScintillaBase::SCI_GETMODEVENTMASK), Before);
        QAccessibleTextInterface* text = accessible->textInterface();
        ASSERT_NE(text, nullptr);
        ASSERT_NE(accessible->editableTextInterface(), nullptr);
        EXPECT_EQ(text->characterCount(), 26);
        EXPECT_EQ(text->text(0, 26), QString::fromUtf8(u8"ж 127.0.0.1 хост\r\nвторая\r\n"));
        EXPECT_EQ(text->text(12, 16), QString::fromUtf8(u8"хост"));
        struct TCase {
            int Offset;
            QAccessible::TextBoundaryType Boundary;
            int Start, End;
            const char8_t* At;
        } cases[] = {
            {0, QAccessible::CharBoundary, 0, 1, u8"ж"},
            {13, QAccessible::CharBoundary, 13, 14, u8"о"},
            {3, QAccessible::LineBoundary, 0, 18, u8"ж 127.0.0.1 хост\r\n"},
            {19, QAccessible::LineBoundary, 18, 26, u8"вторая\r\n"},
            {14, QAccessible::WordBoundary, 12, 16, u8"хост"},
            {20, QAccessible::NoBoundary, 0, 26, u8"ж 127.0.0.1 хост\r\nвторая\r\n"},
        };
        for (const TCase& c : cases) {
            SCOPED_TRACE(c.Offset);
            int start = -1, end = -1;
            EXPECT_EQ(text->textAtOffset(c.Offset, c.Boundary, &start, &end), QString::fromUtf8(c.At));
            EXPECT_EQ(start, c.Start);
            EXPECT_EQ(end, c.End);
        }
        int start = -1, end = -1;
        EXPECT_EQ(text->textAfterOffset(3, QAccessible::LineBoundary, &start, &end), QString::fromUtf8(u8"вторая\r\n"));
        EXPECT_EQ(text->textBeforeOffset(19, QAccessible::LineBoundary, &start, &end),
                  QString::fromUtf8(u8"ж 127.0.0.1 хост\r\n"));
        text->setCursorPosition(20);
        EXPECT_EQ(EditorOf(*FMemo).SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS), 27);
        EXPECT_EQ(text->cursorPosition(), 20);
        text->setSelection(0, 12, 16);
        // In the document's bytes of UTF-8, "хост" is 8 of them after the 13 of "ж 127.0.0.1 ".
        EXPECT_EQ(EditorOf(*FMemo).SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART), 13);
        EXPECT_EQ(EditorOf(*FMemo).SendScintilla(QsciScintillaBase::SCI_GETSELECTIONEND), 21);
        text->selection(0, &start, &end);
        EXPECT_EQ(std::pair(start, end), std::pair(12, 16));
        EXPECT_EQ(text->offsetAtPoint(text->characterRect(14).center()), 14);
        text->removeSelection(0);
        EXPECT_EQ(text->selectionCount(), 0);
    }
}

TEST_F(MemoTest, TextThatAssistiveTechnologyPutsInIsStoredAsTypedText) {
    FMemo->SetText("a b");
    QAccessibleEditableTextInterface* edit =
        QAccessible::queryAccessibleInterface(&EditorOf(*FMemo))->editableTextInterface();
    ASSERT_NE(edit, nullptr);
    // Outside the code page a character is '?', a lone break is CR LF, and NUL never enters.
    edit->insertText(1, QString::fromUtf8(u8"中\nж") + QChar(0));
    EXPECT_EQ(FMemo->Text(), AnsiText(u8"a?\r\nж b"));
    edit->replaceText(0, 1, QStringLiteral("x"));
    edit->deleteText(5, 7);
    EXPECT_EQ(FMemo->Text(), AnsiText(u8"x?\r\nж"));
    Press(Key('Z'), ssCtrl);
    EXPECT_EQ(FMemo->Text(), AnsiText(u8"x?\r\nж b"));
}

TEST_F(MemoTest, WithAssistiveTechnologyEachKeySendsItsChangesThenTheCaretAtCharacterOffsets) {
    FMemo->SetText(AnsiText(u8"хост\r\n"));
    TActiveAccessibility accessibility;
    using E = TActiveAccessibility::TEvent;
    struct TCase {
        const char* Name;
        std::function<void()> Act;
        std::vector<E> Changes;
        int Caret;
    } cases[] = {
        {"Ctrl+End", [&] { Press(kEnd, ssCtrl); }, {}, 6},
        {"a letter",
         [&] { Type("ж"); },
         {{QAccessible::TextInserted, &EditorOf(*FMemo), 6, QString::fromUtf8(u8"ж")}},
         7},
        {"Backspace",
         [&] { Press(kBackspace, ssNone); },
         {{QAccessible::TextRemoved, &EditorOf(*FMemo), 6, QString::fromUtf8(u8"ж")}},
         6},
        // The selection's positions are bytes: "хо" is four.
        {"over a selection",
         [&] {
             Select(0, 4);
             Type("y");
         },
         {{QAccessible::TextRemoved, &EditorOf(*FMemo), 0, QString::fromUtf8(u8"хо")},
          {QAccessible::TextInserted, &EditorOf(*FMemo), 0, QStringLiteral("y")}},
         1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        accessibility.Events.clear();
        c.Act();
        ASSERT_TRUE(WaitFor([&] {
            return !accessibility.Events.empty() && accessibility.Events.back().Type == QAccessible::TextCaretMoved &&
                   accessibility.Events.back().Offset == c.Caret;
        }));
        std::vector<E> changes;
        for (const E& event : accessibility.Events) {
            EXPECT_EQ(event.Object, &EditorOf(*FMemo));
            if (event.Type != QAccessible::TextCaretMoved)
                changes.push_back(event);
        }
        ASSERT_EQ(changes.size(), c.Changes.size());
        for (std::size_t i = 0; i < changes.size(); ++i) {
            EXPECT_EQ(changes[i].Type, c.Changes[i].Type);
            EXPECT_EQ(changes[i].Offset, c.Changes[i].Offset);
            EXPECT_EQ(changes[i].Text, c.Changes[i].Text);
        }
        // The changes come before the caret's move that they cause.
        EXPECT_EQ(accessibility.Events.back().Type, QAccessible::TextCaretMoved);
    }
}

TEST_F(MemoTest, WithAssistiveTechnologyTheOffsetsOfAnAsciiTextAreItsPositionsWithoutAnyCount) {
    // A screen reader asks for the caret's offset as soon as a loaded text is shown, and at every key: for an ASCII
    // text, whatever its size, the byte position itself, without a count of the lines or characters before it.
    const String text = Blocklist(20000);
    FMemo->SetText(text);
    TActiveAccessibility accessibility;
    TMemoEditor& memo = EditorOf(*FMemo);
    Press(kEnd, ssCtrl);
    Type("x");
    const int end = static_cast<int>(text.size()) + 1;
    ASSERT_TRUE(WaitFor([&] {
        return !accessibility.Events.empty() && accessibility.Events.back().Type == QAccessible::TextCaretMoved &&
               accessibility.Events.back().Offset == end;
    }));
    QAccessibleTextInterface* reader = QAccessible::queryAccessibleInterface(&memo)->textInterface();
    int start = 0, stop = 0;
    EXPECT_EQ(reader->textAtOffset(end - 3, QAccessible::LineBoundary, &start, &stop).toStdString(),
              "0.0.0.0 ads-19999.tracker-network.example\r\n");
    EXPECT_EQ(reader->textAtOffset(end - 1, QAccessible::LineBoundary, &start, &stop).toStdString(), "x");
    EXPECT_EQ(reader->characterCount(), end);
    EXPECT_EQ(PositionOfOffset(memo, 12345), 12345);
    EXPECT_EQ(memo.SendScintilla(QsciScintillaBase::SCI_GETLINECHARACTERINDEX),
              static_cast<long>(QsciScintillaBase::SC_LINECHARACTERINDEX_NONE));
    EXPECT_EQ(memo.FCharacters.CountedBytes(), 0u);
}

TEST_F(MemoTest, AWholeTextReplacedIsToldWithBothTextsUpToAMebibyteAndNotCopiedForReadersBeyond) {
    TActiveAccessibility accessibility;
    auto updates = [&] {
        return std::count_if(accessibility.Events.begin(), accessibility.Events.end(),
                             [](const auto& event) { return event.Type == QAccessible::TextUpdated; });
    };
    ASSERT_TRUE(FMemo->SetText("127.0.0.1 localhost\r\n"));
    ASSERT_EQ(updates(), 1);
    const auto told = std::find_if(accessibility.Events.begin(), accessibility.Events.end(),
                                   [](const auto& event) { return event.Type == QAccessible::TextUpdated; });
    EXPECT_EQ(told->Text, QString("127.0.0.1 localhost\r\n"));
    // A blocklist of 30,000 lines is over a mebibyte: neither its insertion nor, later, its removal is copied.
    ASSERT_TRUE(FMemo->SetText(Blocklist(30000)));
    ASSERT_TRUE(FMemo->SetText("10.0.0.1 router\r\n"));
    EXPECT_EQ(updates(), 1);
}

TEST_F(MemoTest, TheOffsetsOfATextThatIsNotAsciiAreCountedAsFarAsAskedAndKeptTrueThroughEveryChange) {
    // A Cyrillic word in every line, so that positions and offsets part at once, in many blocks of the count.
    String text;
    for (int line = 0; line < 20000; ++line)
        text += AnsiText(u8"0.0.0.0 реклама-") + std::to_string(line) + ".example\r\n";
    FMemo->SetText(text);
    TActiveAccessibility accessibility;
    TMemoEditor& memo = EditorOf(*FMemo);
    ASSERT_FALSE(memo.IsAsciiText());
    const auto document = [&] {
        const auto* bytes =
            reinterpret_cast<const char*>(memo.SendScintilla(QsciScintillaBase::SCI_GETCHARACTERPOINTER));
        return std::string(bytes, static_cast<std::size_t>(memo.SendScintilla(QsciScintillaBase::SCI_GETLENGTH)));
    };
    // An offset near the start counts the bytes before it alone.
    EXPECT_EQ(OffsetOfPosition(memo, 100), QString::fromUtf8(document().substr(0, 100)).size());
    EXPECT_LT(memo.FCharacters.CountedBytes(), 200u * 1024);
    struct TCase {
        const char* Name;
        std::function<void()> Change;
    } cases[] = {
        {"as set", [] {}},
        {"a letter typed at the start",
         [&] {
             Press(kHome, ssCtrl);
             Type("ж");
         }},
        {"a line removed in the middle",
         [&] {
             const long line = memo.SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, 10000UL);
             Select(line, memo.SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, 10001UL));
             Press(kDelete, ssNone);
         }},
        {"letters typed at the end",
         [&] {
             Press(kEnd, ssCtrl);
             Type("ёж");
         }},
        {"the last change undone", [&] { Press(Key('Z'), ssCtrl); }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        c.Change();
        const std::string bytes = document();
        QAccessibleTextInterface* reader = QAccessible::queryAccessibleInterface(&memo)->textInterface();
        EXPECT_EQ(reader->characterCount(), QString::fromUtf8(bytes).size());
        // Positions across the blocks, one of them inside a block's first character where a letter spans two.
        for (const std::size_t position : {std::size_t(0), std::size_t(9), std::size_t(65535), std::size_t(65537),
                                           bytes.size() / 2, bytes.size() - 7, bytes.size()}) {
            std::size_t boundary = position;
            while (boundary < bytes.size() && (static_cast<unsigned char>(bytes[boundary]) & 0xC0) == 0x80)
                ++boundary;
            const auto offset = static_cast<int>(QString::fromUtf8(bytes.substr(0, boundary)).size());
            EXPECT_EQ(OffsetOfPosition(memo, static_cast<long>(boundary)), offset) << "at byte " << boundary;
            EXPECT_EQ(PositionOfOffset(memo, offset), static_cast<long>(boundary)) << "at character " << offset;
        }
    }
}

TEST_F(MemoTest, CharactersOutsideTheCodePageBecomeQuestionMarksAsTheyEnter) {
    Type("жé€");
    EXPECT_EQ(FMemo->Text(), "\xE6?\x88");

    FMemo->SetText("");
    QApplication::clipboard()->setText(QString::fromUtf8("Ё\t✓x"));
    EditorOf(*FMemo).SendScintilla(QsciScintillaBase::SCI_PASTE);
    EXPECT_EQ(FMemo->Text(), "\xA8\t?x");

    FMemo->SetText("");
    QInputMethodEvent input;
    input.setCommitString(QString::fromUtf8("日я"));
    QApplication::sendEvent(&EditorOf(*FMemo), &input);
    EXPECT_EQ(FMemo->Text(), "?\xFF");
}

TEST_F(MemoTest, PastedLineBreaksBecomeCrLf) {
    QApplication::clipboard()->setText("a\nb\rc");
    EditorOf(*FMemo).SendScintilla(QsciScintillaBase::SCI_PASTE);
    EXPECT_EQ(FMemo->Text(), "a\r\nb\r\nc");
}

TEST_F(MemoTest, WholeTextSetEmptiesTheUndoHistoryAndPutsTheCaretAtTheStart) {
    Type("typed");
    ASSERT_TRUE(EditorOf(*FMemo).CanUndo());
    ASSERT_TRUE(FMemo->SetText("one\r\ntwo"));
    EXPECT_FALSE(EditorOf(*FMemo).CanUndo());
    EXPECT_EQ(EditorOf(*FMemo).SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS), 0);
    Press(Key('Z'), ssCtrl);
    EXPECT_EQ(FMemo->Text(), "one\r\ntwo");
    ASSERT_TRUE(FMemo->SetText(""));
    EXPECT_EQ(FMemo->Text(), "");
}

TEST_F(MemoTest, ARefusedSetKeepsTheCaretAndTheUndoHistory) {
    ASSERT_TRUE(FMemo->SetText("old"));
    EditorOf(*FMemo).SendScintilla(QsciScintillaBase::SCI_GOTOPOS, 3L);
    Type("er");
    TScopedOverride capacity(TMemo::Capacity, 4);
    ASSERT_FALSE(FMemo->SetText("too long"));
    Type("!");
    EXPECT_EQ(FMemo->Text(), "older!");
    Press(Key('Z'), ssCtrl);
    EXPECT_EQ(FMemo->Text(), "old");
}

// Scintilla keeps the text that an input method composes in the document, and takes it out through an undo history
// of its own, which the editor keeps only while a composition lasts: the tentative text goes, the committed text
// is the change that Ctrl+Z takes back, and Scintilla keeps no history after it ("нос" in Windows-1251, in octal).
TEST_F(MemoTest, AComposedTextIsOneChangeToUndoAndItsTentativeTextLeavesNoTrace) {
    ASSERT_TRUE(FMemo->SetText("ab"));
    Select(1, 1);
    const auto compose = [this](const char* preedit, const char* commit) {
        QInputMethodEvent input(QString::fromUtf8(preedit), {});
        if (commit)
            input.setCommitString(QString::fromUtf8(commit));
        QApplication::sendEvent(&EditorOf(*FMemo), &input);
    };
    compose("н", nullptr);
    EXPECT_EQ(FMemo->Text(), "a\355b");
    compose("но", nullptr);
    EXPECT_EQ(FMemo->Text(), "a\355\356b");
    compose("", "нос");
    EXPECT_EQ(FMemo->Text(), "a\355\356\361b");
    EXPECT_EQ(EditorOf(*FMemo).SendScintilla(QsciScintillaBase::SCI_CANUNDO), 0);
    Press(Key('Z'), ssCtrl);
    EXPECT_EQ(FMemo->Text(), "ab");
    Press(Key('Z'), ssCtrl);
    EXPECT_EQ(FMemo->Text(), "a\355\356\361b");
}

TEST_F(MemoTest, AfterAWholeTextSetEnterStillPutsCrLfAndALetterIsStillOneCharacter) {
    ASSERT_TRUE(FMemo->SetText("\xE6"));
    EditorOf(*FMemo).SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
    Press(kReturn, ssNone);
    Type("я");
    Press(kBackspace, ssNone);
    Type("ю");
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

TEST_F(MemoTest, TheFirstKeysAfterAWholeTextSetFitInTheDocumentsRoomWithoutCopyingIt) {
    // A document that the text fills to its last byte is grown and copied whole by the first key typed into it,
    // which moves its bytes: a pause that grows with the text.
    for (const String& text : {Blocklist(20000), Blocklist(200000)}) {
        ASSERT_TRUE(FMemo->SetText(text));
        EditorOf(*FMemo).SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
        // The first byte's address, asked for without moving the gap or making room.
        auto firstByte = [&] {
            return reinterpret_cast<const void*>(
                EditorOf(*FMemo).SendScintilla(QsciScintillaBase::SCI_GETRANGEPOINTER, 0UL, 1L));
        };
        const void* before = firstByte();
        Type("x.example");
        Press(kReturn, ssNone);
        EXPECT_EQ(firstByte(), before) << text.size() << " bytes";
        EXPECT_EQ(FMemo->Text(), text + "x.example\r\n");
    }
}

TEST_F(MemoTest, LongLinesScrollSidewaysInsteadOfWrapping) {
    ASSERT_TRUE(FMemo->SetText(String(2000, 'x') + "\r\nnext"));
    EXPECT_EQ(EditorOf(*FMemo).SendScintilla(QsciScintillaBase::SCI_GETWRAPMODE), QsciScintillaBase::SC_WRAP_NONE);
    EXPECT_EQ(EditorOf(*FMemo).SendScintilla(QsciScintillaBase::SCI_GETLINECOUNT), 2);
    EXPECT_EQ(EditorOf(*FMemo).SendScintilla(QsciScintillaBase::SCI_WRAPCOUNT, 0UL), 1);
    EXPECT_EQ(EditorOf(*FMemo).horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(EditorOf(*FMemo).verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
}

TEST_F(MemoTest, ASelectionIsDrawnInThePalettesHighlightColour) {
    ASSERT_TRUE(FMemo->SetText(String(40, ' ')));
    TMemoEditor& editor = EditorOf(*FMemo);
    editor.SendScintilla(QsciScintillaBase::SCI_SELECTALL);
    const QImage image = editor.viewport()->grab().toImage();
    EXPECT_EQ(image.pixelColor(4, 2), QApplication::palette().color(QPalette::Highlight));
    EXPECT_EQ(image.pixelColor(image.width() - 4, 2), QColor(0, 0, 0));
}

TEST_F(MemoTest, NeitherKeysNorCtrlWithTheWheelZoom) {
    ASSERT_TRUE(FMemo->SetText(KeyStart));
    Press(kKeypadPlus, ssCtrl);
    Press(kMinus, ssCtrl);
    Press(kPlus, ssCtrl);
    QWidget* viewport = EditorOf(*FMemo).viewport();
    const QPointF point(10, 10);
    QWheelEvent wheel(point, viewport->mapToGlobal(point), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::ControlModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &wheel);
    EXPECT_EQ(EditorOf(*FMemo).SendScintilla(QsciScintillaBase::SCI_GETZOOM), 0);
}

TEST_F(MemoTest, APressInsideTheSelectionPutsTheCaretThereSoThatNothingIsDragged) {
    ASSERT_TRUE(FMemo->SetText(KeyStart));
    Select(4, 7);
    QTest::mousePress(EditorOf(*FMemo).viewport(), Qt::LeftButton, Qt::NoModifier, PointOf(EditorOf(*FMemo), 5));
    EXPECT_EQ(EditorOf(*FMemo).SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART), 5);
    EXPECT_EQ(EditorOf(*FMemo).SendScintilla(QsciScintillaBase::SCI_GETSELECTIONEND), 5);
    QTest::mouseRelease(EditorOf(*FMemo).viewport(), Qt::LeftButton, Qt::NoModifier, PointOf(EditorOf(*FMemo), 5));
    EXPECT_EQ(FMemo->Text(), KeyStart);
}

TEST_F(MemoTest, DroppedTextIsNotTaken) {
    ASSERT_TRUE(FMemo->SetText(KeyStart));
    QMimeData data;
    data.setText("dropped");
    QDragEnterEvent enter(PointOf(EditorOf(*FMemo), 4), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                          Qt::NoModifier);
    QApplication::sendEvent(EditorOf(*FMemo).viewport(), &enter);
    EXPECT_FALSE(enter.isAccepted());
    QDropEvent drop(PointOf(EditorOf(*FMemo), 4), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                    Qt::NoModifier);
    QApplication::sendEvent(EditorOf(*FMemo).viewport(), &drop);
    EXPECT_EQ(FMemo->Text(), KeyStart);
}

TEST_F(MemoTest, NoModifierMakesADragSelectARectangle) {
    ASSERT_TRUE(FMemo->SetText(KeyStart));
    for (Qt::KeyboardModifiers modifiers :
         {Qt::KeyboardModifiers(Qt::AltModifier), Qt::KeyboardModifiers(Qt::ControlModifier),
          Qt::ControlModifier | Qt::AltModifier}) {
        Select(0, 0);
        QTest::mousePress(EditorOf(*FMemo).viewport(), Qt::LeftButton, modifiers, PointOf(EditorOf(*FMemo), 1));
        QMouseEvent move(QEvent::MouseMove, PointOf(EditorOf(*FMemo), 13),
                         EditorOf(*FMemo).viewport()->mapToGlobal(PointOf(EditorOf(*FMemo), 13)), Qt::NoButton,
                         Qt::LeftButton, modifiers);
        QApplication::sendEvent(EditorOf(*FMemo).viewport(), &move);
        QTest::mouseRelease(EditorOf(*FMemo).viewport(), Qt::LeftButton, modifiers, PointOf(EditorOf(*FMemo), 13));
        EXPECT_EQ(EditorOf(*FMemo).SendScintilla(QsciScintillaBase::SCI_SELECTIONISRECTANGLE), 0) << modifiers;
        EXPECT_EQ(EditorOf(*FMemo).SendScintilla(QsciScintillaBase::SCI_GETSELECTIONS), 1) << modifiers;
    }
}

// The suite runs this case on an X server of its own: the offscreen platform has no selection clipboard.
TEST_F(MemoTest, TheMiddleButtonPastesNothing) {
    if (QGuiApplication::platformName() == "offscreen")
        GTEST_SKIP() << "the offscreen platform has no selection clipboard for the middle button to paste";
    ASSERT_TRUE(QApplication::clipboard()->supportsSelection()) << QGuiApplication::platformName().toStdString();
    ASSERT_TRUE(FMemo->SetText(KeyStart));
    QApplication::clipboard()->setText("pasted", QClipboard::Selection);
    QTest::mouseClick(EditorOf(*FMemo).viewport(), Qt::MiddleButton, Qt::NoModifier, PointOf(EditorOf(*FMemo), 4));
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
        Press(kBackspace, ssNone);
    }
    Select(menuCase.Anchor, menuCase.Caret);
    if (menuCase.ClipboardText)
        QApplication::clipboard()->setText("clip");
    else
        QApplication::clipboard()->clear();

    const QPoint point = PointOf(EditorOf(*FMemo), 0);
    QContextMenuEvent event(QContextMenuEvent::Mouse, point, EditorOf(*FMemo).viewport()->mapToGlobal(point));
    QApplication::sendEvent(EditorOf(*FMemo).viewport(), &event);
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
        std::unique_ptr<QMenu> menu(EditorOf(*FMemo).CreateEditMenu());
        for (QAction* action : menu->actions())
            if (action->text() == QString::fromUtf8(caption))
                action->trigger();
    };
    run("Вырезать");
    EXPECT_EQ(FMemo->Text(), "two");
    Select(3, 3);
    run("Вставить");
    EXPECT_EQ(FMemo->Text(), "twoone ");
    run("Отменить");
    EXPECT_EQ(FMemo->Text(), "two");
    run("Выделить все");
    run("Копировать");
    run("Удалить");
    EXPECT_EQ(FMemo->Text(), "");
    run("Вставить");
    EXPECT_EQ(FMemo->Text(), "two");
}

#include "platform/widgets/qt/MemoAccessible.h"

#include "platform/LineBreaks.h"
#include "platform/widgets/qt/AnsiQt.h"
#include "platform/widgets/qt/Memo.h"

#include <QMetaObject>

#include <algorithm>
#include <iterator>

namespace {

using B = QsciScintillaBase;

long DocumentLength(const TMemoEditor& memo) { return memo.SendScintilla(B::SCI_GETLENGTH); }

/// The document's bytes from position on, as text.
QString TextAt(const TMemoEditor& memo, long position, long length) {
    if (length <= 0)
        return QString();
    const auto* bytes = reinterpret_cast<const char*>(
        memo.SendScintilla(B::SCI_GETRANGEPOINTER, static_cast<unsigned long>(position), length));
    return bytes ? QString::fromUtf8(bytes, static_cast<qsizetype>(length)) : QString();
}

/// The text as the editor would take it when typed or pasted: in the code page, without NUL, with CR LF breaks.
QByteArray TextToInsert(const QString& text) {
    QString stored = ToCodePage(text);
    stored.remove(QChar(0));
    QString broken;
    broken.reserve(stored.size());
    const auto* units = reinterpret_cast<const char16_t*>(stored.constData());
    CopyWithCrLfBreaks(units, units + stored.size(), std::back_inserter(broken));
    return broken.toUtf8();
}

QAccessibleInterface* EditorAccessible(const QString& className, QObject* object) {
    if (className != QLatin1String("TMemoEditor") || !object || !object->isWidgetType())
        return nullptr;
    return new TMemoAccessible(*static_cast<TMemoEditor*>(object));
}

} // namespace

int OffsetOfPosition(const TMemoEditor& memo, long position) {
    // Every character of an ASCII text is one byte: nothing to count, whatever the text's size.
    if (memo.IsAsciiText())
        return static_cast<int>(std::clamp(position, 0L, DocumentLength(memo)));
    return static_cast<int>(memo.FCharacters.OffsetOf(memo, position));
}

long PositionOfOffset(const TMemoEditor& memo, int offset) {
    if (memo.IsAsciiText())
        return std::clamp(static_cast<long>(offset), 0L, DocumentLength(memo));
    return memo.FCharacters.PositionOf(memo, offset);
}

TMemoAccessible::TMemoAccessible(TMemoEditor& memo)
    : QAccessibleWidget(&memo, QAccessible::EditableText),
      FMemo(memo) {}

void* TMemoAccessible::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    if (type == QAccessible::EditableTextInterface)
        return static_cast<QAccessibleEditableTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QAccessible::State TMemoAccessible::state() const {
    QAccessible::State state = QAccessibleWidget::state();
    state.editable = true;
    state.multiLine = true;
    state.selectableText = true;
    return state;
}

void TMemoAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const {
    *startOffset = *endOffset = 0;
    const long start = FMemo.SendScintilla(B::SCI_GETSELECTIONSTART);
    const long end = FMemo.SendScintilla(B::SCI_GETSELECTIONEND);
    if (selectionIndex != 0 || start == end)
        return;
    *startOffset = OffsetOfPosition(FMemo, start);
    *endOffset = OffsetOfPosition(FMemo, end);
}

int TMemoAccessible::selectionCount() const {
    return FMemo.SendScintilla(B::SCI_GETSELECTIONSTART) != FMemo.SendScintilla(B::SCI_GETSELECTIONEND) ? 1 : 0;
}

void TMemoAccessible::addSelection(int startOffset, int endOffset) { setSelection(0, startOffset, endOffset); }

void TMemoAccessible::removeSelection(int selectionIndex) {
    if (selectionIndex == 0)
        FMemo.SendScintilla(B::SCI_SETEMPTYSELECTION,
                            static_cast<unsigned long>(FMemo.SendScintilla(B::SCI_GETCURRENTPOS)));
}

void TMemoAccessible::setSelection(int selectionIndex, int startOffset, int endOffset) {
    // The editor holds one selection only.
    if (selectionIndex != 0)
        return;
    FMemo.SendScintilla(B::SCI_SETSEL, static_cast<unsigned long>(PositionOfOffset(FMemo, startOffset)),
                        PositionOfOffset(FMemo, endOffset));
}

int TMemoAccessible::cursorPosition() const {
    return OffsetOfPosition(FMemo, FMemo.SendScintilla(B::SCI_GETCURRENTPOS));
}

void TMemoAccessible::setCursorPosition(int position) {
    FMemo.SendScintilla(B::SCI_GOTOPOS, static_cast<unsigned long>(PositionOfOffset(FMemo, position)));
}

QString TMemoAccessible::text(QAccessible::Text type) const {
    // The whole text is read through the text interface, never as one value.
    return type == QAccessible::Value ? QString() : QAccessibleWidget::text(type);
}

QString TMemoAccessible::text(int startOffset, int endOffset) const {
    const long start = PositionOfOffset(FMemo, startOffset);
    const long end = PositionOfOffset(FMemo, endOffset);
    return TextAt(FMemo, start, end - start);
}

void TMemoAccessible::Boundaries(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                                 int* endOffset) const {
    const int count = characterCount();
    offset = std::clamp(offset, 0, count);
    const long position = PositionOfOffset(FMemo, offset);
    long start = position, end = position;
    switch (boundaryType) {
    case QAccessible::CharBoundary:
        *startOffset = offset;
        *endOffset = std::min(offset + 1, count);
        return;
    case QAccessible::WordBoundary:
        // A run of word characters, of blanks or of punctuation, as Scintilla's word moves take them.
        end = FMemo.SendScintilla(B::SCI_WORDENDPOSITION, static_cast<unsigned long>(position), 0L);
        start = FMemo.SendScintilla(B::SCI_WORDSTARTPOSITION, static_cast<unsigned long>(end), 0L);
        break;
    case QAccessible::SentenceBoundary:
    case QAccessible::ParagraphBoundary:
    case QAccessible::LineBoundary: {
        // A line with its line break: the hosts file's entries are its lines.
        const long line = FMemo.SendScintilla(B::SCI_LINEFROMPOSITION, static_cast<unsigned long>(position));
        start = FMemo.SendScintilla(B::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
        end = line + 1 < FMemo.SendScintilla(B::SCI_GETLINECOUNT)
                  ? FMemo.SendScintilla(B::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line + 1))
                  : DocumentLength(FMemo);
        break;
    }
    case QAccessible::NoBoundary:
        *startOffset = 0;
        *endOffset = count;
        return;
    }
    *startOffset = OffsetOfPosition(FMemo, start);
    *endOffset = OffsetOfPosition(FMemo, end);
}

QString TMemoAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                                      int* endOffset) const {
    Boundaries(offset, boundaryType, startOffset, endOffset);
    return text(*startOffset, *endOffset);
}

QString TMemoAccessible::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                                          int* endOffset) const {
    int atStart = 0, atEnd = 0;
    Boundaries(offset, boundaryType, &atStart, &atEnd);
    if (atStart <= 0) {
        *startOffset = *endOffset = -1;
        return QString();
    }
    return textAtOffset(atStart - 1, boundaryType, startOffset, endOffset);
}

QString TMemoAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                                         int* endOffset) const {
    int atStart = 0, atEnd = 0;
    Boundaries(offset, boundaryType, &atStart, &atEnd);
    if (atEnd >= characterCount() || atEnd <= atStart) {
        *startOffset = *endOffset = -1;
        return QString();
    }
    return textAtOffset(atEnd, boundaryType, startOffset, endOffset);
}

int TMemoAccessible::characterCount() const {
    return static_cast<int>(FMemo.IsAsciiText() ? DocumentLength(FMemo) : FMemo.FCharacters.Count(FMemo));
}

QRect TMemoAccessible::characterRect(int offset) const {
    const long position = PositionOfOffset(FMemo, offset);
    const long x = FMemo.SendScintilla(B::SCI_POINTXFROMPOSITION, 0UL, position);
    const long y = FMemo.SendScintilla(B::SCI_POINTYFROMPOSITION, 0UL, position);
    const long line = FMemo.SendScintilla(B::SCI_LINEFROMPOSITION, static_cast<unsigned long>(position));
    const long height = FMemo.SendScintilla(B::SCI_TEXTHEIGHT, static_cast<unsigned long>(line));
    const long next = FMemo.SendScintilla(B::SCI_POSITIONAFTER, static_cast<unsigned long>(position));
    long width = FMemo.SendScintilla(B::SCI_POINTXFROMPOSITION, 0UL, next) - x;
    if (next == position || FMemo.SendScintilla(B::SCI_POINTYFROMPOSITION, 0UL, next) != y || width <= 0)
        width = FMemo.SendScintilla(B::SCI_TEXTWIDTH, static_cast<unsigned long>(B::STYLE_DEFAULT), " ");
    const QPoint topLeft = FMemo.viewport()->mapToGlobal(QPoint(static_cast<int>(x), static_cast<int>(y)));
    return QRect(topLeft, QSize(static_cast<int>(width), static_cast<int>(height)));
}

int TMemoAccessible::offsetAtPoint(const QPoint& point) const {
    const QPoint local = FMemo.viewport()->mapFromGlobal(point);
    const long position = FMemo.SendScintilla(B::SCI_POSITIONFROMPOINTCLOSE, static_cast<unsigned long>(local.x()),
                                              static_cast<long>(local.y()));
    return position < 0 ? -1 : OffsetOfPosition(FMemo, position);
}

void TMemoAccessible::scrollToSubstring(int startIndex, int endIndex) {
    FMemo.SendScintilla(B::SCI_SCROLLRANGE, static_cast<unsigned long>(PositionOfOffset(FMemo, endIndex)),
                        PositionOfOffset(FMemo, startIndex));
}

QString TMemoAccessible::attributes(int, int* startOffset, int* endOffset) const {
    // One look for the whole text.
    *startOffset = 0;
    *endOffset = characterCount();
    return QString();
}

void TMemoAccessible::deleteText(int startOffset, int endOffset) {
    const long start = PositionOfOffset(FMemo, std::min(startOffset, endOffset));
    const long end = PositionOfOffset(FMemo, std::max(startOffset, endOffset));
    FMemo.SendScintilla(B::SCI_DELETERANGE, static_cast<unsigned long>(start), end - start);
}

void TMemoAccessible::insertText(int offset, const QString& text) {
    const QByteArray bytes = TextToInsert(text);
    FMemo.SendScintilla(B::SCI_INSERTTEXT, static_cast<unsigned long>(PositionOfOffset(FMemo, offset)),
                        bytes.constData());
}

void TMemoAccessible::replaceText(int startOffset, int endOffset, const QString& text) {
    const QByteArray bytes = TextToInsert(text);
    FMemo.SendScintilla(B::SCI_BEGINUNDOACTION);
    FMemo.SendScintilla(B::SCI_SETTARGETRANGE,
                        static_cast<unsigned long>(PositionOfOffset(FMemo, std::min(startOffset, endOffset))),
                        PositionOfOffset(FMemo, std::max(startOffset, endOffset)));
    FMemo.SendScintilla(B::SCI_REPLACETARGET, static_cast<uintptr_t>(bytes.size()), bytes.constData());
    FMemo.SendScintilla(B::SCI_ENDUNDOACTION);
}

TMemoAccessibility::TMemoAccessibility(TMemoEditor& memo) : QObject(&memo), FMemo(memo) {
    // Asked for any editor's accessible, Qt tries the most derived class first: the base class's own, which
    // counts the characters from the start of the text at every key, is never made.
    static const bool installed = (QAccessible::installFactory(EditorAccessible), true);
    (void)installed;
    memo.setAccessibleName(QStringLiteral("hosts"));
    QAccessible::installActivationObserver(this);
    connect(&memo, &QsciScintillaBase::SCN_MODIFIED, this,
            [this](int position, int modificationType, const char*, int length, int, int, int, int, int, int) {
                Modified(position, modificationType, length);
            });
    connect(&memo, &QsciScintillaBase::SCN_UPDATEUI, this, [this](int) { Flush(); });
    accessibilityActiveChanged(QAccessible::isActive());
}

TMemoAccessibility::~TMemoAccessibility() { QAccessible::removeActivationObserver(this); }

void TMemoAccessibility::accessibilityActiveChanged(bool active) {
    // Only the notifications before a change, which the editor's own edit tracking takes too, with or without
    // assistive technology: on those after it, the base class would count the characters from the start of the
    // text for an event of its own.
    (void)active;
    FMemo.SendScintilla(B::SCI_SETMODEVENTMASK, static_cast<long>(B::SC_MOD_BEFOREINSERT | B::SC_MOD_BEFOREDELETE));
    FPending.reset();
    FCaret = FAnchor = -1;
}

void TMemoAccessibility::Modified(int position, int modificationType, int length) {
    const bool insert = (modificationType & B::SC_MOD_BEFOREINSERT) != 0;
    if (!insert && !(modificationType & B::SC_MOD_BEFOREDELETE))
        return;
    if (QAccessible::isActive()) {
        // The change before this one is in the document now.
        SendPending();
        TPending pending{insert, position, length, OffsetOfPosition(FMemo, position), QString()};
        if (!pending.Insert)
            pending.Removed = TextAt(FMemo, position, length);
        FPending = pending;
        Post();
    }
    // Whether or not anyone asks now, the characters counted are kept true to the text for whoever asks later.
    if (insert)
        FMemo.FCharacters.BeforeInsert(FMemo, position, length);
    else
        FMemo.FCharacters.BeforeDelete(FMemo, position, length);
}

void TMemoAccessibility::Post() {
    if (FPosted)
        return;
    FPosted = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            FPosted = false;
            Flush();
        },
        Qt::QueuedConnection);
}

void TMemoAccessibility::SendPending() {
    if (FPending) {
        const TPending pending = *FPending;
        FPending.reset();
        if (pending.Insert) {
            QAccessibleTextInsertEvent event(&FMemo, pending.Offset, TextAt(FMemo, pending.Position, pending.Length));
            QAccessible::updateAccessibility(&event);
        } else {
            QAccessibleTextRemoveEvent event(&FMemo, pending.Offset, pending.Removed);
            QAccessible::updateAccessibility(&event);
        }
    }
}

void TMemoAccessibility::Flush() {
    if (!QAccessible::isActive()) {
        FPending.reset();
        return;
    }
    SendPending();
    const long caretPosition = FMemo.SendScintilla(B::SCI_GETCURRENTPOS);
    const long anchorPosition = FMemo.SendScintilla(B::SCI_GETANCHOR);
    const int caret = OffsetOfPosition(FMemo, caretPosition);
    const int anchor = anchorPosition == caretPosition ? caret : OffsetOfPosition(FMemo, anchorPosition);
    if (caret == FCaret && anchor == FAnchor)
        return;
    const bool selected = anchor != caret || FAnchor != FCaret;
    FCaret = caret;
    FAnchor = anchor;
    if (selected) {
        QAccessibleTextSelectionEvent event(&FMemo, std::min(anchor, caret), std::max(anchor, caret));
        event.setCursorPosition(caret);
        QAccessible::updateAccessibility(&event);
    }
    QAccessibleTextCursorEvent event(&FMemo, caret);
    QAccessible::updateAccessibility(&event);
}

namespace {

/// The largest text, in bytes, whose whole replacement is told with both texts: the event carries them, copied
/// for every reader on the bus, and a blocklist of millions of lines would cost the reader and the load more than
/// it gives. Past it, a reader learns the new text from the caret's line, as for any text it has not read.
constexpr long WholeTextToldUpTo = 1L << 20;

} // namespace

TWholeTextReplacement::TWholeTextReplacement(const TMemoEditor& memo)
    : FMemo(memo),
      FTold(QAccessible::isActive() && memo.isVisible() && DocumentLength(memo) <= WholeTextToldUpTo),
      FRemoved(FTold ? TextAt(memo, 0, DocumentLength(memo)) : QString()) {}

void TWholeTextReplacement::Send() const {
    if (!FTold || !QAccessible::isActive() || DocumentLength(FMemo) > WholeTextToldUpTo)
        return;
    // One update, which the bridge sends as the removal and then the insertion, both from the start.
    QAccessibleTextUpdateEvent event(const_cast<TMemoEditor*>(&FMemo), 0, FRemoved,
                                     TextAt(FMemo, 0, DocumentLength(FMemo)));
    event.setCursorPosition(0);
    QAccessible::updateAccessibility(&event);
}

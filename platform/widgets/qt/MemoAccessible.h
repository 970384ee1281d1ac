#pragma once

#include <QAccessible>
#include <QAccessibleWidget>
#include <QObject>
#include <QString>

#include <optional>

class TMemoEditor;

/// The editor as assistive technology sees it: an editable text named "hosts" whose offsets are characters: the byte
/// positions themselves in an ASCII text, else counted only as far as asked and kept through the changes.
class TMemoAccessible : public QAccessibleWidget,
                        public QAccessibleTextInterface,
                        public QAccessibleEditableTextInterface {
public:
    explicit TMemoAccessible(TMemoEditor& memo);

    void* interface_cast(QAccessible::InterfaceType type) override;
    QAccessible::State state() const override;

    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(QAccessible::Text type) const override;
    QString text(int startOffset, int endOffset) const override;
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                             int* endOffset) const override;
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                            int* endOffset) const override;
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                         int* endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

    void deleteText(int startOffset, int endOffset) override;
    void insertText(int offset, const QString& text) override;
    void replaceText(int startOffset, int endOffset, const QString& text) override;

private:
    /// The range of the piece of text of that kind around the character at offset, in characters.
    void Boundaries(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset, int* endOffset) const;

    TMemoEditor& FMemo;
};

/// Keeps assistive technology told of the editor's changes: text inserted and removed, the caret and the selection,
/// each at its character offset; while none is active, the editor sends Scintilla's change notifications nowhere.
class TMemoAccessibility : public QObject, public QAccessible::ActivationObserver {
public:
    /// Makes the editor's accessible this file's own, names it, and follows assistive technology as it comes and goes.
    explicit TMemoAccessibility(TMemoEditor& memo);
    ~TMemoAccessibility() override;

    void accessibilityActiveChanged(bool active) override;

    /// Sends the change whose text is now in the document, and the caret's move since the last one sent.
    void Flush();

private:
    /// A change whose event waits until the document holds it.
    struct TPending {
        bool Insert;
        long Position;
        long Length;
        int Offset;
        QString Removed;
    };

    /// Keeps a change that Scintilla is about to make, for its event once the document holds it.
    void Modified(int position, int modificationType, int length);
    /// Sends the event of the change that waits, if any.
    void SendPending();
    /// Asks the event loop for a flush, once for any number of changes meanwhile.
    void Post();

    TMemoEditor& FMemo;
    std::optional<TPending> FPending;
    bool FPosted = false;
    int FCaret = -1;
    int FAnchor = -1;
};

/// Tells assistive technology of the editor's whole text replaced by another document, as the removal of the old
/// text and the insertion of the new one, for a reader that keeps a copy of the text (braille, review). Made before
/// the editor takes the document, Sent once it holds it; nothing while none is active or before the editor is shown,
/// when no one has read the old text, nor where either text is larger than a mebibyte.
class TWholeTextReplacement {
public:
    explicit TWholeTextReplacement(const TMemoEditor& memo);
    /// Sends the change, with the text the editor holds now.
    void Send() const;

private:
    const TMemoEditor& FMemo;
    bool FTold;
    QString FRemoved;
};

/// The character offset of a byte position of the editor's document.
int OffsetOfPosition(const TMemoEditor& memo, long position);
/// The byte position of a character offset of the editor's document, clamped to the text.
long PositionOfOffset(const TMemoEditor& memo, int offset);

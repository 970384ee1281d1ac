#pragma once

#include "platform/AnsiString.h"
#include "platform/widgets/Memo.h"
#include "platform/widgets/qt/CharacterIndex.h"

#include <Qsci/qsciscintillabase.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

class QMenu;

/// The editor's widget on Qt: a Scintilla document in UTF-8 that shows ANSI text with CR LF line breaks and no NUL.
/// It takes the keys, mouse actions and right-click menu of a plain multi-line edit control, and no others. It is
/// Scintilla's own widget, not QScintilla's fuller one, whose constructor sets up lexing, commands and a font that
/// this editor never uses, a millisecond of every start.
class TMemoEditor : public QsciScintillaBase {
    Q_OBJECT

public:
    explicit TMemoEditor(QWidget* parent);

    /// The right-click menu of an edit control, its items enabled as they can act now; the caller owns it.
    QMenu* CreateEditMenu();
    /// The document's length in bytes of UTF-8.
    std::size_t Length() const;
    /// Shows document, a whole text built apart, in place of the old one, whose undo history goes with it; it takes
    /// the caller's reference. false, with the old document, caret and undo history kept, when memory runs out.
    bool TakeDocument(void* document);

    /// The removals of the whole text, by the user or a redo, that no undo has put back since the last set.
    int FRemovals = 0;
    /// The edits that changed the text since the editor was made.
    std::uint64_t FEdits = 0;
    /// Whether the text is known to hold ASCII alone: set with a whole text, and cleared by any insertion of another
    /// byte, so that a save of such a text need not look through it all first.
    bool IsAsciiText() const;
    /// Sets whether the whole text just shown holds ASCII alone.
    void SetAsciiText(bool ascii);
    /// The character offsets of a text that is not ASCII, as assistive technology asks for them.
    mutable TCharacterIndex FCharacters;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    QByteArray fromMimeData(const QMimeData* source, bool& rectangular) const override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void CreateAccessibility();
    void CreateDocument();
    void CreateDocumentModes();
    void CreateLook();
    void CreateKeys();
    void CreateMouse();
    void CreateEditTracking();
    void NoteModification(int position, int type, const char* text, int length);

    /// Whether the text held ASCII alone before the insertion that FUnchecked names, if any.
    mutable bool FAscii = true;
    /// The insertion not yet looked at: Scintilla names the bytes inserted without handing them over, and they are
    /// in the document from the end of the notice on.
    struct TUnchecked {
        long Position = 0;
        long Length = 0;
        /// The document's length before the insertion, which did not happen when the length has not grown by it.
        long Before = -1;
    };
    mutable TUnchecked FUnchecked;
};

/// The editor's widget.
TMemoEditor& EditorOf(const TMemo& memo);

#pragma once

#include "platform/AnsiString.h"
#include "platform/widgets/Memo.h"
#include "platform/widgets/qt/CharacterIndex.h"

#include <Qsci/qsciscintillabase.h>

#include <cstddef>
#include <string>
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

    /// Takes back the one change kept, as the system's edit control does: what it removed comes back, selected, in
    /// place of what it put in, and that becomes the change kept, so that the next undo puts it back again.
    void Undo();
    /// Right after an undo, undoes once more; else does nothing.
    void Redo();
    /// Whether a change is kept for an undo to take back.
    bool CanUndo() const;

    /// Whether the text descends from a removal of the whole text since the last set, which no undo took back.
    bool FRemovedWhole = false;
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
    /// Gives the document just shown every mode that Scintilla keeps per document and not per view (code page,
    /// line-break mode, undo collection; read-only would be one): the one place for them, which every new document,
    /// the first one and each whole-text set or load, passes. A mode set anywhere else is lost at the next load.
    void ApplyDocumentModes();
    void CreateLook();
    void CreateKeys();
    void CreateMouse();
    void CreateEditTracking();
    void NoteModification(int position, int type, const char* text, int length);
    void NoteRemoval(std::size_t position, std::size_t length);
    void NoteInsertion(std::size_t position, std::size_t length);
    /// A change kept no longer: the one that begins now takes its place.
    void BeginStep();

    /// The one change that an undo takes back, kept as the system's edit control keeps it: removals and insertions
    /// that follow each other at one place, the bytes removed there and how many bytes were put in their place.
    struct TUndoStep {
        std::size_t Position = 0;
        std::string Removed;
        std::size_t Inserted = 0;
        bool Empty() const { return Removed.empty() && Inserted == 0; }
    };
    TUndoStep FUndo;
    /// FRemovedWhole of the text that an undo gives.
    bool FUndoneRemovedWhole = false;
    /// Whether the last change was an undo, which Ctrl+Y undoes.
    bool FUndone = false;
    /// Whether the changes made now are an undo's own, or the text that an input method shows while it composes.
    bool FUndoing = false;
    bool FComposing = false;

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

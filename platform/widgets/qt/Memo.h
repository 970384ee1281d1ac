#pragma once

#include "platform/AnsiString.h"
#include "platform/widgets/Memo.h"
#include "platform/widgets/qt/Controls.h"

#include <Qsci/qsciscintilla.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

class QMenu;

/// The editor on Qt: a Scintilla document in UTF-8 that shows ANSI text with CR LF line breaks and no NUL. It
/// takes the keys, mouse actions and right-click menu of a plain multi-line edit control, and no others.
class TMemoPeer : public QsciScintilla, public TControlPeer {
    Q_OBJECT

public:
    explicit TMemoPeer(QWidget* parent);

    /// The whole text in the ANSI code page.
    String Text() const;
    /// The whole text in the ANSI code page, valid until the text changes: the document's own bytes when they are
    /// all ASCII, else converted into storage.
    std::string_view TextBytes(String& storage) const;
    /// Whether text equals the whole text; a text whose length differs is told apart without converting.
    bool TextEquals(const String& text) const;
    /// Shows document, a whole text built apart, in place of the old one, whose undo history goes with it; it takes
    /// the caller's reference. false, with the old document, caret and undo history kept, when memory runs out.
    bool TakeDocument(void* document);

    /// Whether, since the last whole-text set, one edit removed the whole text and that edit is not undone.
    bool WholeTextRemovedSinceSet() const { return FRemovals > 0; }
    /// The edits that changed the text since the editor was made, undo and redo among them; a whole-text set is none.
    std::uint64_t EditCount() const { return FEdits; }

    /// The right-click menu of an edit control, its items enabled as they can act now; the caller owns it.
    QMenu* CreateEditMenu();

    QWidget& Widget() override { return *this; }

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
    std::size_t Length() const;
    void CreateEditTracking();
    void NoteModification(int position, int type, int length);

    /// The removals of the whole text, by the user or a redo, that no undo has put back since the last set.
    int FRemovals = 0;
    std::uint64_t FEdits = 0;
};

#pragma once

#include "platform/AnsiString.h"

#include <Qsci/qsciscintilla.h>

#include <cstddef>
#include <string_view>

class QMenu;

/// The multi-line editor: ANSI text with CR LF line breaks and no NUL, over a Scintilla document in UTF-8. It
/// takes the keys, mouse actions and right-click menu of a plain multi-line edit control, and no others.
class TMemo : public QsciScintilla {
    Q_OBJECT

public:
    explicit TMemo(QWidget* parent);

    /// The whole text in the ANSI code page.
    String Text() const;
    /// The whole text in the ANSI code page, valid until the text changes: the document's own bytes when they are
    /// all ASCII, else converted into storage.
    std::string_view TextBytes(String& storage) const;
    /// Whether text equals the whole text; a text whose length differs is told apart without converting.
    bool TextEquals(const String& text) const;
    /// Replaces the whole text and empties the undo history; false, with the old text, caret and undo history
    /// kept, above Capacity or when memory runs out.
    bool SetText(const String& text);

    /// The most bytes of UTF-8 that a whole-text set takes; tests lower it through TScopedCapacity.
    static std::size_t Capacity;

    /// Sets Capacity while it lives and puts the old value back when it goes.
    class TScopedCapacity {
    public:
        explicit TScopedCapacity(std::size_t capacity);
        ~TScopedCapacity();
        TScopedCapacity(const TScopedCapacity&) = delete;
        TScopedCapacity& operator=(const TScopedCapacity&) = delete;

    private:
        std::size_t FSaved;
    };

    /// The right-click menu of an edit control, its items enabled as they can act now; the caller owns it.
    QMenu* CreateEditMenu();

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
    bool SetDocumentText(std::string_view bytes);
    std::size_t Length() const;
};

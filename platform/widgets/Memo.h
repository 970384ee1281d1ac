#pragma once

#include "platform/AnsiString.h"

#include <Qsci/qsciscintilla.h>

#include <cstddef>

/// The multi-line editor: ANSI text with CR LF line breaks and no NUL, over a Scintilla document in UTF-8.
class TMemo : public QsciScintilla {
    Q_OBJECT

public:
    explicit TMemo(QWidget* parent);

    /// The whole text in the ANSI code page.
    String Text() const;
    /// Whether text equals the whole text; a text whose length differs is told apart without converting.
    bool TextEquals(const String& text) const;
    /// Replaces the whole text and empties the undo history; false, with the old text kept, above Capacity.
    bool SetText(const String& text);

    /// The most bytes of UTF-8 that a whole-text set takes; tests lower it.
    static std::size_t Capacity;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    QByteArray fromMimeData(const QMimeData* source, bool& rectangular) const override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void CreateDocument();
    void CreateLook();
    void CreateKeys();
    std::size_t Length() const;
};

#pragma once

#include "platform/AnsiString.h"

/// What the document needs of the editor: its whole text, got, compared and set.
class TEditorText {
public:
    virtual ~TEditorText() = default;
    /// The whole text: lines separated by CR LF, no NUL.
    virtual String GetText() const = 0;
    /// Whether text equals the whole text byte for byte.
    virtual bool TextEquals(const String& text) const { return GetText() == text; }
    /// Replaces the whole text with text (no NUL); false, with the old text kept, when it is more than the editor
    /// holds.
    virtual bool SetText(const String& text) = 0;
};

/// What the document needs of the status bar: one line of text.
class TStatusLine {
public:
    virtual ~TStatusLine() = default;
    /// Makes text the status line, replacing what was there.
    virtual void SetStatusText(const String& text) = 0;
};

/// Makes these the editor and the status line that the document works on; null leaves it without.
void BindDocumentViews(TEditorText* editor, TStatusLine* status);
/// The bound editor, or null.
TEditorText* BoundEditor();
/// The bound status line, or null.
TStatusLine* BoundStatusLine();

#pragma once

#include "platform/AnsiString.h"

#include <cstddef>
#include <string_view>

/// What the document needs of the editor: its whole text, got, compared and set.
class TEditorText {
public:
    virtual ~TEditorText() = default;
    /// The whole text: lines separated by CR LF, no NUL.
    virtual String GetText() const = 0;
    /// The whole text as GetText gives it, valid until the text changes: the editor's own bytes where they are in
    /// that form already, else a copy held in storage.
    virtual std::string_view TextBytes(String& storage) const {
        storage = GetText();
        return storage;
    }
    /// Whether text equals the whole text byte for byte.
    virtual bool TextEquals(const String& text) const { return GetText() == text; }
    /// The most bytes of text that it can hold; a file with more before its first NUL fails to load unread.
    virtual std::size_t TextCapacity() const { return static_cast<std::size_t>(-1); }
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

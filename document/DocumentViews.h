#pragma once

#include "platform/AnsiString.h"

#include <cstddef>
#include <memory>
#include <string_view>

/// What the loads have told of the editor's text. The editor keeps it, so that it lives and goes with the editor.
struct TTextOrigin {
    /// The last load that succeeded cut its file's text short at a NUL that other bytes follow.
    bool Cut = false;
    /// That cut text was empty: the file began with its NUL.
    bool CutEmpty = false;
    /// The last load of the hosts path failed, and no load has succeeded since.
    bool HostsLoadFailed = false;
};

/// A whole text on its way into the editor, built apart from the one it shows.
class TIncomingText {
public:
    virtual ~TIncomingText() = default;
    /// Adds part (no NUL) at the end; false, taking nothing more, once the text is more than the editor holds or
    /// memory runs out.
    virtual bool Append(std::string_view part) = 0;
    /// Makes the text built the editor's whole text; false, with the old text kept, when the editor cannot take it.
    virtual bool Commit() = 0;
};

/// What the document needs of the editor: its whole text, read and replaced, and what edits did to it.
class TEditorText {
public:
    virtual ~TEditorText() = default;
    /// The whole text, lines separated by CR LF and no NUL, valid until the text changes: the editor's own bytes
    /// where they are in that form already, else a copy held in storage.
    virtual std::string_view TextBytes(String& storage) const = 0;
    /// The most bytes of text that it can hold.
    virtual std::size_t TextCapacity() const = 0;
    /// A new whole text of about length bytes. The editor keeps its text, caret and undo history until the new
    /// text's Commit, and keeps them when it goes uncommitted.
    virtual std::unique_ptr<TIncomingText> IncomingText(std::size_t length) = 0;

    /// Whether, since the last whole-text set, one edit removed the whole text and that edit is not undone.
    virtual bool WholeTextRemovedSinceSet() const = 0;

    /// What the loads have told of the text; the document's own, kept here.
    TTextOrigin Origin;
};

/// What the document needs of the status bar: one line of text.
class TStatusLine {
public:
    virtual ~TStatusLine() = default;
    /// Makes text the status line, replacing what was there.
    virtual void SetStatusText(const String& text) = 0;
};

/// The editor and the status line that the document works on; a null one leaves it without.
struct TDocumentViews {
    TEditorText* Editor = nullptr;
    TStatusLine* Status = nullptr;
};

/// The views in use: none until the window binds its own; a test replaces them through a TScopedOverride.
TDocumentViews& DocumentViews();
/// Makes these the editor and the status line that the document works on; null leaves it without.
void BindDocumentViews(TEditorText* editor, TStatusLine* status);
/// The bound editor, or null.
TEditorText* BoundEditor();
/// The bound status line, or null.
TStatusLine* BoundStatusLine();

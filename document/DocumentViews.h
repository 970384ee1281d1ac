#pragma once

#include "platform/AnsiString.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

/// What the loads have told of the editor's text. The editor keeps it, so that it lives and goes with the editor.
struct TTextOrigin {
    /// The last load that succeeded cut its file's text short at a NUL that other bytes follow.
    bool Cut = false;
    /// That cut text was empty: the file began with its NUL.
    bool CutEmpty = false;
    /// The last load of the hosts path failed, and no load has succeeded since.
    bool HostsLoadFailed = false;
    /// The editor's EditCount when that load failed.
    std::uint64_t EditsAtFailure = 0;
};

/// What the document needs of the editor: its whole text, got, compared and set, and what edits did to it.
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
    /// The most bytes of text that it can hold; a file with more before its first NUL fails to load unread.
    virtual std::size_t TextCapacity() const { return static_cast<std::size_t>(-1); }
    /// Replaces the whole text with text (no NUL); false, with the old text kept, when it is more than the editor
    /// holds.
    virtual bool SetText(const String& text) = 0;

    /// The function that hands a text on a piece at a time.
    using TAppend = std::function<void(std::string_view)>;
    /// Replaces the whole text with the pieces that fill hands to its argument, length bytes in all as far as
    /// known beforehand; false, with the old text kept, when they are more than the editor holds. An error that
    /// fill throws keeps the old text and goes on to the caller.
    virtual bool SetTextFrom(std::size_t length, const std::function<void(const TAppend&)>& fill) {
        String text;
        text.reserve(length);
        fill([&](std::string_view piece) { text.append(piece); });
        return SetText(text);
    }

    /// Whether, since the last whole-text set, one edit removed the whole text and that edit is not undone.
    virtual bool WholeTextRemovedSinceSet() const { return false; }
    /// The edits that changed the text since the editor was made, undo and redo among them; a whole-text set is none.
    virtual std::uint64_t EditCount() const { return 0; }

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

/// Makes these the editor and the status line that the document works on; null leaves it without.
void BindDocumentViews(TEditorText* editor, TStatusLine* status);
/// The bound editor, or null.
TEditorText* BoundEditor();
/// The bound status line, or null.
TStatusLine* BoundStatusLine();

#pragma once

#include "platform/AnsiString.h"
#include "platform/ScopedOverride.h"
#include "platform/widgets/Controls.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

/// The back end's editor window.
class TMemoPeer;

/// The multi-line editor: ANSI text with CR LF line breaks and no NUL. It takes the keys, mouse actions and
/// right-click menu of a plain multi-line edit control, and no others.
class TMemo : public TControl {
public:
    /// An editor in owner's client area when owner is a form, else in a window of its own.
    explicit TMemo(TComponent* owner);
    ~TMemo() override;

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
    /// The function that hands a text on a piece at a time.
    using TAppend = std::function<void(std::string_view)>;
    /// As SetText, with the text in the pieces that fill hands to its argument, length bytes in all as far as known
    /// beforehand; an error that fill throws keeps the old text and goes on to the caller.
    bool SetTextFrom(std::size_t length, const std::function<void(const TAppend&)>& fill);

    /// Whether, since the last whole-text set, one edit removed the whole text and that edit is not undone.
    bool WholeTextRemovedSinceSet() const;
    /// The edits that changed the text since the editor was made, undo and redo among them; a whole-text set is none.
    std::uint64_t EditCount() const;

    /// The most bytes of UTF-8 that a whole-text set takes; tests lower it through a TScopedOverride.
    static std::size_t Capacity;

    /// The back end's editor window.
    TMemoPeer& Peer() const { return *FPeer; }
    TControlPeer& ControlPeer() const override;

private:
    TMemoPeer* FPeer;
};

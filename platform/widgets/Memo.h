#pragma once

#include "platform/AnsiString.h"
#include "platform/widgets/Controls.h"

#include <cstddef>
#include <cstdint>
#include <memory>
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

    /// A whole text built apart from the one shown, which keeps its text, caret and undo history until Commit.
    class TNewText {
    public:
        ~TNewText();
        TNewText(const TNewText&) = delete;
        TNewText& operator=(const TNewText&) = delete;
        /// Adds ANSI bytes (no NUL) at the end; false, taking nothing more, when memory runs out or the text is
        /// found above Capacity, which Commit finds at the latest.
        bool Append(std::string_view ansi);
        /// Makes the text built the editor's whole text and empties the undo history; false, with the old text,
        /// caret and undo history kept, after a failed Append or when memory runs out. A text not committed goes
        /// without a trace.
        bool Commit();

        /// The back end's state of the text being built.
        struct TState;

    private:
        friend class TMemo;
        explicit TNewText(std::unique_ptr<TState> state);
        std::unique_ptr<TState> FState;
    };
    /// A new whole text of about length bytes, made that large at once; one above Capacity takes nothing.
    std::unique_ptr<TNewText> NewText(std::size_t length);

    /// Whether, since the last whole-text set, one edit removed the whole text and that edit is not undone.
    bool WholeTextRemovedSinceSet() const;
    /// The edits that changed the text since the editor was made, undo and redo among them; a whole-text set is none.
    std::uint64_t EditCount() const;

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

    /// The back end's editor window.
    TMemoPeer& Peer() const { return *FPeer; }
    TControlPeer& ControlPeer() const override;

private:
    TMemoPeer* FPeer;
};

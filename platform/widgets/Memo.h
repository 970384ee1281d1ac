#pragma once

#include "platform/AnsiString.h"
#include "platform/ScopedOverride.h"
#include "platform/widgets/Controls.h"
#include "platform/widgets/ImplPtr.h"

#include <cstddef>
#include <memory>
#include <string_view>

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
    /// Replaces the whole text and empties the undo history; false, with the old text, caret and undo history
    /// kept, above Capacity or when memory runs out. Every mode of the editor (its code page, CR LF for Enter, its
    /// one-level undo, and any mode it gains) holds across every whole-text set and load, whatever the back end
    /// keeps per text.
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

    /// The most bytes of UTF-8 that a whole-text set takes; tests lower it through a TScopedOverride.
    static std::size_t Capacity;

    void* Handle() const override;

    /// The back end's state of the editor, complete only inside the back end.
    struct TImpl;
    TImpl& Impl() const { return *FImpl; }

private:
    /// Makes the back end's editor, in owner's client area when owner is a form.
    static TImpl* CreateImpl(TComponent* owner);

    TImplPtr<TImpl> FImpl;
};

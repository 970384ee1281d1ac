#pragma once

#include "platform/AnsiString.h"
#include "platform/widgets/Controls.h"

#include <cstddef>
#include <cstdint>
#include <functional>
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

    void* Handle() const override;

    /// The back end's state of the editor, complete only inside the back end.
    struct TImpl;
    TImpl& Impl() const { return *FImpl; }

private:
    /// Frees the back end's state, where its type is complete.
    struct TImplDeleter {
        void operator()(TImpl* impl) const;
    };

    std::unique_ptr<TImpl, TImplDeleter> FImpl;
};

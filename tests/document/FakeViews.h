#pragma once

#include "document/DocumentViews.h"
#include "platform/ScopedOverride.h"
#include "tests/support/FixedTime.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

class TFakeEditor;

/// A new text for the fake editor, gathered in a string.
class TFakeIncomingText : public TIncomingText {
public:
    explicit TFakeIncomingText(TFakeEditor& editor) : FEditor(editor) {}
    String Text;
    bool Append(std::string_view part) override {
        Text.append(part);
        return true;
    }
    bool Commit() override;

private:
    TFakeEditor& FEditor;
};

/// An editor that keeps its text in a string and counts the sets; a test edits it through Edit.
class TFakeEditor : public TEditorText {
public:
    String Text;
    int Sets = 0;
    std::size_t Capacity = std::string::npos;
    std::function<void()> OnSet;
    bool RemovedWhole = false;
    /// How many times the document asked for Capacity.
    mutable int CapacityAsks = 0;

    /// An edit that makes text the whole text; removing says whether it removed the whole text before.
    void Edit(const String& text, bool removing = false) {
        Text = text;
        RemovedWhole = RemovedWhole || removing;
    }

    std::string_view TextBytes(String&) const override { return Text; }
    std::size_t TextCapacity() const override {
        ++CapacityAsks;
        return Capacity;
    }
    std::unique_ptr<TIncomingText> IncomingText(std::size_t length) override {
        auto text = std::make_unique<TFakeIncomingText>(*this);
        text->Text.reserve(length);
        return text;
    }
    bool WholeTextRemovedSinceSet() const override { return RemovedWhole; }
};

inline bool TFakeIncomingText::Commit() {
    if (FEditor.OnSet)
        FEditor.OnSet();
    if (Text.size() > FEditor.Capacity)
        return false;
    FEditor.Text = std::move(Text);
    FEditor.RemovedWhole = false;
    ++FEditor.Sets;
    return true;
}

/// A status line that keeps its text.
class TFakeStatus : public TStatusLine {
public:
    String Text;
    void SetStatusText(const String& text) override { Text = text; }
};

/// Binds a fake editor and status line, with the time fixed at 9:05:07 on a 24-hour clock without a leading zero.
class TFakeViews {
public:
    TFixedTime Time;
    TFakeEditor Editor;
    TFakeStatus Status;

    TFakeViews() = default;
    TFakeViews(const TFakeViews&) = delete;
    TFakeViews& operator=(const TFakeViews&) = delete;

private:
    // Made after the fakes and gone before them, so that nothing reaches a fake that has gone.
    TScopedOverride<TDocumentViews> FBinding{DocumentViews(), {&Editor, &Status}};
};

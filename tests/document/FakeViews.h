#pragma once

#include "document/DocumentViews.h"
#include "tests/support/FixedTime.h"

#include <cstdint>
#include <functional>
#include <string>

/// An editor that keeps its text in a string and counts the sets; a test edits it through Edit.
class TFakeEditor : public TEditorText {
public:
    String Text;
    int Sets = 0;
    std::size_t Capacity = std::string::npos;
    std::function<void()> OnSet;
    std::uint64_t Edits = 0;
    bool RemovedWhole = false;

    /// An edit that makes text the whole text; removing says whether it removed the whole text before.
    void Edit(const String& text, bool removing = false) {
        Text = text;
        ++Edits;
        RemovedWhole = RemovedWhole || removing;
    }

    String GetText() const override { return Text; }
    std::size_t TextCapacity() const override { return Capacity; }
    bool SetText(const String& text) override {
        if (OnSet)
            OnSet();
        if (text.size() > Capacity)
            return false;
        Text = text;
        RemovedWhole = false;
        ++Sets;
        return true;
    }
    bool WholeTextRemovedSinceSet() const override { return RemovedWhole; }
    std::uint64_t EditCount() const override { return Edits; }
};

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

    TFakeViews() { BindDocumentViews(&Editor, &Status); }
    ~TFakeViews() { BindDocumentViews(nullptr, nullptr); }
    TFakeViews(const TFakeViews&) = delete;
    TFakeViews& operator=(const TFakeViews&) = delete;
};

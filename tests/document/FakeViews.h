#pragma once

#include "document/DocumentViews.h"
#include "platform/Clock.h"
#include "platform/TimeSettings.h"

#include <functional>
#include <string>

/// An editor that keeps its text in a string and counts the sets.
class TFakeEditor : public TEditorText {
public:
    String Text;
    int Sets = 0;
    std::size_t Capacity = std::string::npos;
    std::function<void()> OnSet;

    String GetText() const override { return Text; }
    bool SetText(const String& text) override {
        if (OnSet)
            OnSet();
        if (text.size() > Capacity)
            return false;
        Text = text;
        ++Sets;
        return true;
    }
};

/// A status line that keeps its text.
class TFakeStatus : public TStatusLine {
public:
    String Text;
    void SetStatusText(const String& text) override { Text = text; }
};

/// Binds a fake editor and status line, stops the clock at 9:05:07 and uses a 24-hour clock without a leading zero.
class TFakeViews {
public:
    TFakeEditor Editor;
    TFakeStatus Status;

    TFakeViews() {
        BindDocumentViews(&Editor, &Status);
        SetClockForTesting([] { return TTimeOfDay{9, 5, 7}; });
        SetTimeSettingsReaderForTesting([] {
            TRawTimeSettings settings;
            settings.Separator = ":";
            return settings;
        });
        ReadRegionalSettings();
    }
    ~TFakeViews() {
        BindDocumentViews(nullptr, nullptr);
        SetClockForTesting({});
        SetTimeSettingsReaderForTesting({});
        ReadRegionalSettings();
    }
    TFakeViews(const TFakeViews&) = delete;
    TFakeViews& operator=(const TFakeViews&) = delete;
};

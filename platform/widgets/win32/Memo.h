#pragma once

#include "platform/AnsiString.h"
#include "platform/widgets/Memo.h"
#include "platform/widgets/win32/Controls.h"

#include <cstdint>

/// The editor on Win32: the system's multi-line edit control without wrapping, with both scroll bars and no limit
/// of its own. Characters that the code page lacks become '?' by whatever route they enter, and pasted or sent line
/// breaks become CR LF; Tab is not taken.
class TMemoPeer : public TControlPeer {
public:
    explicit TMemoPeer(HWND parent);
    ~TMemoPeer() override;

    /// The whole text in the ANSI code page; throws Exception when it holds a character that the code page lacks.
    String Text() const;
    /// Replaces the whole text with redrawing suspended, and empties the undo history; false when the control
    /// cannot take it, with the old text kept.
    bool SetText(const String& text);

    /// Whether, since the last whole-text set, one edit removed the whole text and that edit is not undone.
    bool WholeTextRemovedSinceSet() const { return FRemovedWhole; }
    /// The edits that changed the text since the editor was made, undo and redo among them; a whole-text set is none.
    std::uint64_t EditCount() const { return FEdits; }

    HWND Handle() const override { return FHandle; }

    /// The editor's lime on black, as its parent answers WM_CTLCOLOREDIT.
    static LRESULT EditColors(HDC context);

private:
    static LRESULT CALLBACK EditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    /// Makes a typed unit the one that the code page keeps; false when it is to be dropped.
    bool TakeCharacter(WPARAM& wParam);
    /// Puts the text as the code page keeps it back into the control when some route of its own let in more.
    void KeepStorable();
    LRESULT CallTrackingEdits(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void NoteEdit(bool undo, bool removedWhole);

    HWND FHandle;
    HFONT FFont;
    WNDPROC FBaseProc;
    bool FPendingLowSurrogate = false;
    bool FSettingOwnText = false;
    struct IAccPropServices* FAccessibility = nullptr;
    bool FOwnCom = false;
    // The control keeps one change to undo, and undoing it again puts it back: Ctrl+Y does that right after an
    // undo, as a redo, and nothing otherwise.
    bool FUndone = false;
    std::uint64_t FEdits = 0;
    int FTrackingDepth = 0;
    /// Whether the text descends from a removal of the whole text since the last set; and, as far as known, the
    /// text that an undo would give.
    bool FRemovedWhole = false;
    bool FUndoneRemovedWhole = false;
};

#include "platform/widgets/win32/StatusBar.h"

TStatusBarPeer::TStatusBarPeer(HWND parent) {
    // The size grip and the system's status-bar font are the control's own defaults. The form gives it its design
    // height along the bottom edge, rather than the bar sizing itself from its font.
    FHandle = CreateWindowExW(0, STATUSCLASSNAMEW, L"",
                              WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP | CCS_NORESIZE | CCS_NOPARENTALIGN, 0, 0, 0, 0,
                              parent, nullptr, GetModuleHandleW(nullptr), nullptr);
    SendMessageW(FHandle, SB_SIMPLE, TRUE, 0);
    FillHostWindow(FHandle);
}

TStatusBarPeer::~TStatusBarPeer() { DestroyWindow(FHandle); }

void TStatusBarPeer::SetText(const String& text) {
    // In simple mode the text is that of the simple part; SBT_NOBORDERS is not given, so it is drawn sunken.
    SendMessageW(FHandle, SB_SETTEXTW, SB_SIMPLEID, reinterpret_cast<LPARAM>(WideText(text).c_str()));
}

TStatusBar::TStatusBar(TComponent* owner) : TControl(owner), FPeer(new TStatusBarPeer(ParentWindowFor(owner))) {}

TStatusBar::~TStatusBar() { delete FPeer; }

void TStatusBar::SetSimpleText(const String& text) {
    // The bar redraws only when the text changes.
    if (text == FSimpleText && !text.empty())
        return;
    FSimpleText = text;
    FPeer->SetText(text);
}

TControlPeer& TStatusBar::ControlPeer() const { return *FPeer; }

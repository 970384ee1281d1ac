#include "platform/widgets/win32/StatusBar.h"

#include "platform/widgets/ImplPtrDefinition.h"
#include "platform/widgets/StatusBar.h"
#include "platform/widgets/win32/Accessibility.h"
#include "platform/widgets/win32/Controls.h"

#include <cstring>
#include <string>

namespace {

/// EVENT_OBJECT_LIVEREGIONCHANGED, which the headers give only for Windows 8 and later; Windows 7 lets it pass
/// unheard.
constexpr DWORD LiveRegionChanged = 0x8019;

} // namespace

/// The status bar on Win32: the common controls' status bar in simple mode, with a size grip, in the system's
/// status-bar font, and a live region whose every new text a screen reader announces.
struct TStatusBar::TImpl {
    explicit TImpl(HWND parent);
    ~TImpl();

    /// The height that the system's status-bar font needs, taking that font anew when the system changed it.
    int MinimumHeight();

    HWND FHandle;
    HFONT FFont = nullptr;
    LOGFONTW FLogFont{};
    int FFontHeight = 0;
    /// The dots per inch of the bar's monitor, at which the system's font, given at the system's, is taken.
    int FDpi = 0;
    IAccPropServices* FAccessibility = nullptr;
    bool FOwnCom = false;
};

TStatusBar::TImpl::TImpl(HWND parent) {
    // The size grip is the control's own default. The form gives it its height along the bottom edge: the design
    // height, or more where the system's status-bar font needs it.
    FHandle = CreateWindowExW(0, STATUSCLASSNAMEW, L"",
                              WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP | CCS_NORESIZE | CCS_NOPARENTALIGN, 0, 0, 0, 0,
                              parent, nullptr, GetModuleHandleW(nullptr), nullptr);
    SendMessageW(FHandle, SB_SIMPLE, TRUE, 0);
    FDpi = WindowDpi(parent);
    MinimumHeight();
    FAccessibility = AccessibleProperties(FOwnCom);
    MakeLiveRegion(FAccessibility, FHandle);
    FillHostWindow(FHandle);
}

TStatusBar::TImpl::~TImpl() {
    ReleaseAccessibleProperties(FAccessibility, FHandle, FOwnCom);
    DestroyWindow(FHandle);
    if (FFont)
        DeleteObject(FFont);
}

int TStatusBar::TImpl::MinimumHeight() {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
        return FFontHeight;
    LOGFONTW wanted = metrics.lfStatusFont;
    wanted.lfHeight = MulDiv(wanted.lfHeight, FDpi, SystemDpi());
    if (!FFont || std::memcmp(&wanted, &FLogFont, sizeof FLogFont) != 0) {
        if (HFONT font = CreateFontIndirectW(&wanted)) {
            SendMessageW(FHandle, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
            if (FFont)
                DeleteObject(FFont);
            FFont = font;
            FLogFont = wanted;
            HDC context = GetDC(FHandle);
            HGDIOBJ old = SelectObject(context, font);
            TEXTMETRICW text{};
            GetTextMetricsW(context, &text);
            SelectObject(context, old);
            ReleaseDC(FHandle, context);
            // The text's row within the sunken edge of the part, as the design height holds the usual font.
            FFontHeight = text.tmHeight + 2 * GetSystemMetrics(SM_CYEDGE);
        }
    }
    return FFontHeight;
}

template struct TImplDeleter<TStatusBar::TImpl>;

int StatusBarHeight(TStatusBar& bar) { return bar.Impl().MinimumHeight(); }

void SetStatusBarDpi(TStatusBar& bar, int dpi) {
    bar.Impl().FDpi = dpi;
    bar.Impl().MinimumHeight();
}

TStatusBar::TImpl* TStatusBar::CreateImpl(TComponent* owner) { return new TImpl(ParentWindowFor(owner)); }

void* TStatusBar::Handle() const { return FImpl->FHandle; }

void TStatusBar::SetSimpleText(const String& text) {
    // The bar redraws only when the text changes.
    if (text == FSimpleText && !text.empty())
        return;
    FSimpleText = text;
    // In simple mode the text is that of the simple part; SBT_NOBORDERS is not given, so it is drawn sunken.
    const std::wstring wide = WideText(text);
    SendMessageW(FImpl->FHandle, SB_SETTEXTW, SB_SIMPLEID, reinterpret_cast<LPARAM>(wide.c_str()));
    // Every outcome is only this text: a screen reader announces the live region's change by speaking the control's
    // name, which a bar in simple mode does not have of its own.
    SetAccessibleName(FImpl->FAccessibility, FImpl->FHandle, wide.c_str());
    NotifyWinEvent(LiveRegionChanged, FImpl->FHandle, OBJID_CLIENT, CHILDID_SELF);
}

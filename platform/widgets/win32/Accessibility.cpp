#include "platform/widgets/win32/Accessibility.h"

#include <objbase.h>
#include <oleacc.h>

namespace {

// The annotation properties, named here so that the program links no library of GUIDs: the name of Active
// Accessibility, and UI Automation's live setting.
constexpr GUID NameProperty = {0x608d3df8, 0x8128, 0x4aa7, {0xa4, 0x28, 0xf5, 0x5e, 0x49, 0x26, 0x72, 0x91}};
constexpr GUID LiveSettingProperty = {0xc12bcd8e, 0x2a8e, 0x4950, {0x8a, 0xe7, 0x36, 0x25, 0x11, 0x1d, 0x58, 0xeb}};
constexpr GUID AccPropServicesClass = {0xb5f8350b, 0x0548, 0x48b1, {0xa6, 0xee, 0x88, 0xbd, 0x00, 0xb4, 0xa5, 0xe7}};
constexpr GUID AccPropServicesInterface = {
    0x6e26e776, 0x04f0, 0x495d, {0x80, 0xe4, 0x33, 0x30, 0x35, 0x2e, 0x31, 0x69}};
/// LiveSetting's Polite.
constexpr LONG Polite = 1;

} // namespace

IAccPropServices* AccessibleProperties(bool& ownCom) {
    const HRESULT started = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    ownCom = SUCCEEDED(started);
    IAccPropServices* services = nullptr;
    if (FAILED(CoCreateInstance(AccPropServicesClass, nullptr, CLSCTX_INPROC_SERVER, AccPropServicesInterface,
                                reinterpret_cast<void**>(&services))))
        services = nullptr;
    if (!services && ownCom) {
        CoUninitialize();
        ownCom = false;
    }
    return services;
}

void MakeLiveRegion(IAccPropServices* services, HWND control) {
    if (!services)
        return;
    VARIANT live{};
    live.vt = VT_I4;
    live.lVal = Polite;
    services->SetHwndProp(control, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, LiveSettingProperty, live);
}

void SetAccessibleName(IAccPropServices* services, HWND control, const wchar_t* name) {
    if (services)
        services->SetHwndPropStr(control, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, NameProperty, name);
}

void ReleaseAccessibleProperties(IAccPropServices*& services, HWND control, bool ownCom) {
    if (!services)
        return;
    MSAAPROPID properties[] = {NameProperty, LiveSettingProperty};
    services->ClearHwndProps(control, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, properties, 2);
    services->Release();
    services = nullptr;
    if (ownCom)
        CoUninitialize();
}

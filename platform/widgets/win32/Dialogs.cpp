#include "platform/widgets/Dialogs.h"

#include "platform/widgets/Application.h"
#include "platform/widgets/Form.h"
#include "platform/widgets/win32/Form.h"
#include "platform/widgets/win32/WidgetCalls.h"
#include "platform/widgets/win32/Windows.h"

#include <vector>

namespace {

/// A "name|pattern|..." filter as the system takes it: each part ends with a NUL, and the whole with another.
std::wstring SystemFilter(const String& filter) {
    std::wstring parts = WideText(filter);
    for (wchar_t& character : parts)
        if (character == L'|')
            character = L'\0';
    parts += L'\0';
    parts += L'\0';
    return parts;
}

/// The window that the dialog is modal to: the main form's.
HWND DialogOwner() {
    if (Application && Application->MainForm())
        return WindowOf(*Application->MainForm());
    return nullptr;
}

/// The process's current folder, or empty when it cannot be told.
std::wstring CurrentFolder() {
    const DWORD size = GetCurrentDirectoryW(0, nullptr);
    std::wstring folder(size, L'\0');
    const DWORD length = size ? GetCurrentDirectoryW(size, folder.data()) : 0;
    folder.resize(length < size ? length : 0);
    return folder;
}

} // namespace

std::optional<std::u16string> TFileDialog::SystemInteraction(TFileDialog& fileDialog) {
    const std::wstring filter = SystemFilter(fileDialog.FFilter);
    const std::wstring title = WideText(fileDialog.FTitle);
    // Room for a name longer than the limit, so that such a name comes back and counts as a cancel in Execute
    // instead of failing inside the dialog.
    std::vector<wchar_t> name(32768, L'\0');
    std::copy_n(fileDialog.FOffered.begin(), std::min(fileDialog.FOffered.size(), name.size() - 1), name.begin());
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof(dialog);
    dialog.hwndOwner = DialogOwner();
    dialog.lpstrFilter = fileDialog.FFilter.empty() ? nullptr : filter.c_str();
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = name.data();
    dialog.nMaxFile = static_cast<DWORD>(name.size());
    dialog.lpstrTitle = title.c_str();
    // No overwrite question, no existence checks, no default extension, and no trace in the recent files. The save
    // dialog makes no test file of its own, so that a full disk or a write-protected folder is the save's to
    // report, on the status line.
    dialog.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_ENABLESIZING | OFN_NOCHANGEDIR | OFN_DONTADDTORECENT;
    if (fileDialog.Kind() == fdSave)
        dialog.Flags |= OFN_NOTESTFILECREATE;
    // OFN_NOCHANGEDIR does not hold for the open dialog, which makes the chosen file's folder the current one: a
    // later relative name would resolve there, and the folder would stay in use.
    const std::wstring folder = CurrentFolder();
    const BOOL chosen =
        fileDialog.Kind() == fdOpen ? WidgetCalls().GetOpenFileNameW(&dialog) : WidgetCalls().GetSaveFileNameW(&dialog);
    if (!folder.empty())
        SetCurrentDirectoryW(folder.c_str());
    if (!chosen)
        return std::nullopt;
    const std::wstring_view result(name.data());
    return std::u16string(result.begin(), result.end());
}

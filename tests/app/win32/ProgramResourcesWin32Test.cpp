// plomrik.exe's resources as Explorer and the elevation prompt read them: the version information and the icon's
// images at the sizes that Windows shows at 100 % to 250 %.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include <windows.h>

#include "tests/support/win32/ProgramFile.h"
#include "tests/support/win32/Wide.h"

// "VERSIONINFO resource", https://learn.microsoft.com/en-us/windows/win32/menurc/versioninfo-resource: the strings
// that the file's Details tab and the elevation prompt show.
TEST(ProgramResourcesTest, TheFileNamesItsProductVersionAndMaker) {
    const std::wstring program = ProgramFile();
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(program.c_str(), &handle);
    ASSERT_GT(size, 0u) << GetLastError();
    std::vector<char> data(size);
    ASSERT_TRUE(GetFileVersionInfoW(program.c_str(), 0, size, data.data()));
    const struct {
        const wchar_t* Name;
        std::string Value;
    } cases[] = {
        {L"FileDescription", "Программа-редактор файла hosts для Windows NT"},
        {L"ProductName", "Plomrik"},
        {L"FileVersion", PLOMRIK_VERSION},
        {L"ProductVersion", PLOMRIK_VERSION},
        {L"InternalName", "plomrik"},
        {L"OriginalFilename", "plomrik.exe"},
        {L"LegalCopyright", "© 2026 The Plomrik developers"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Utf8(c.Name));
        const std::wstring key = std::wstring(L"\\StringFileInfo\\041904B0\\") + c.Name;
        wchar_t* value = nullptr;
        UINT length = 0;
        ASSERT_TRUE(VerQueryValueW(data.data(), key.c_str(), reinterpret_cast<void**>(&value), &length));
        EXPECT_EQ(Utf8(std::wstring_view(value, length ? length - 1 : 0)), c.Value);
    }
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    EXPECT_EQ(fixed->dwFileType, DWORD(VFT_APP));
    EXPECT_NE(fixed->dwFileVersionMS, 0u);
}

// "Construct your Windows app's icon",
// https://learn.microsoft.com/en-us/windows/apps/design/iconography/app-icon-construction: the small icon is 20 px at
// 125 % and the large one 40 px at 250 %; without those images Windows scales another.
TEST(ProgramResourcesTest, TheMainIconHasAnImageForEverySizeThatWindowsShows) {
    const HMODULE module =
        LoadLibraryExW(ProgramFile().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_TRUE(module) << GetLastError();
    const HRSRC group = FindResourceW(module, MAKEINTRESOURCEW(1), RT_GROUP_ICON);
    ASSERT_TRUE(group);
    const auto* bytes = static_cast<const BYTE*>(LockResource(LoadResource(module, group)));
    ASSERT_TRUE(bytes);
    // The group's directory: six bytes of header with the count at 4, then fourteen bytes an image, the width first
    // (0 for 256).
    const int count = bytes[4] | (bytes[5] << 8);
    std::set<int> sizes;
    for (int k = 0; k < count; ++k) {
        const int width = bytes[6 + 14 * k];
        sizes.insert(width == 0 ? 256 : width);
    }
    for (const int size : {16, 20, 24, 32, 40, 48, 256})
        EXPECT_TRUE(sizes.count(size)) << size;
    FreeLibrary(module);
}

// "Setting the default DPI awareness for a process",
// https://learn.microsoft.com/en-us/windows/win32/hidpi/setting-the-default-dpi-awareness-for-a-process: dpiAwareness
// PerMonitorV2 (Windows 10's version 1703 on), with dpiAware true/pm before it. "Maximum Path Length Limitation",
// https://learn.microsoft.com/en-us/windows/win32/fileio/maximum-file-path-limitation: longPathAware lets a name of
// more than MAX_PATH characters open where the system's LongPathsEnabled policy is on, which only Windows has.
TEST(ProgramResourcesTest, TheManifestDeclaresEachMonitorsScaleAndLongNames) {
    const HMODULE module =
        LoadLibraryExW(ProgramFile().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_TRUE(module) << GetLastError();
    const HRSRC resource = FindResourceW(module, MAKEINTRESOURCEW(1), RT_MANIFEST);
    ASSERT_TRUE(resource);
    const auto* bytes = static_cast<const char*>(LockResource(LoadResource(module, resource)));
    const std::string manifest(bytes, SizeofResource(module, resource));
    for (const char* setting :
         {"<dpiAware xmlns=\"http://schemas.microsoft.com/SMI/2005/WindowsSettings\">true/pm</dpiAware>",
          "<dpiAwareness xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">PerMonitorV2, "
          "PerMonitor</dpiAwareness>",
          "<longPathAware xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">true</longPathAware>"}) {
        SCOPED_TRACE(setting);
        EXPECT_NE(manifest.find(setting), std::string::npos);
    }
    FreeLibrary(module);
}

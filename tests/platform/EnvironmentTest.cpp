#include "platform/Environment.h"

#include "platform/CodePage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

#ifdef _WIN32
std::wstring Wide(const std::string& utf8) {
    std::wstring wide(utf8.size(), L'\0');
    wide.resize(static_cast<std::size_t>(MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()),
                                                             wide.data(), static_cast<int>(wide.size()))));
    return wide;
}

std::string Narrow(const std::wstring& wide) {
    std::string utf8(wide.size() * 3, '\0');
    utf8.resize(
        static_cast<std::size_t>(WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                                     utf8.data(), static_cast<int>(utf8.size()), nullptr, nullptr)));
    return utf8;
}
#endif

struct TLookupCase {
    const char* Description;
    std::vector<String> Entries;
    String Name;
    std::optional<String> Expected;
};

void PrintTo(const TLookupCase& testCase, std::ostream* out) { *out << testCase.Description; }

class EnvironmentLookup : public testing::TestWithParam<TLookupCase> {};

TEST_P(EnvironmentLookup, FindsFirstEntryWithWholeNameInAnyCase) {
    EXPECT_EQ(TEnvironment(GetParam().Entries).Lookup(GetParam().Name), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Environment, EnvironmentLookup,
    testing::Values(
        TLookupCase{"NotSet", {"PATH=/bin", "HOME=/root"}, "SystemDrive", std::nullopt},
        TLookupCase{"EmptyEnvironment", {}, "SystemDrive", std::nullopt},
        TLookupCase{"SameCase", {"SystemDrive=D:"}, "SystemDrive", "D:"},
        TLookupCase{"BackslashKept", {"SystemDrive=C:\\"}, "SystemDrive", "C:\\"},
        TLookupCase{"LowerCaseEntry", {"systemdrive=E:"}, "SystemDrive", "E:"},
        TLookupCase{"UpperCaseEntry", {"SYSTEMDRIVE=C:"}, "SystemDrive", "C:"},
        TLookupCase{"EntryNameLonger", {"SystemDriveOld=Z:"}, "SystemDrive", std::nullopt},
        TLookupCase{"EntryNameLongerByOneLetter", {"SystemDriveX=Q:"}, "SystemDrive", std::nullopt},
        TLookupCase{"EntryNameShorter", {"SystemDriv=Y:", "System=X:"}, "SystemDrive", std::nullopt},
        TLookupCase{"LookedUpNameIsPrefixOfValue", {"System=Drive=W:"}, "SystemDrive", std::nullopt},
        TLookupCase{"FirstMatchWins", {"SystemDriveOld=Z:", "SYSTEMDRIVE=C:", "SystemDrive=D:"}, "SystemDrive", "C:"},
        TLookupCase{"ValueContainsEquals", {"Options=a=b=c"}, "Options", "a=b=c"},
        TLookupCase{"EmptyValueIsPresent", {"SystemDrive="}, "SystemDrive", ""},
        TLookupCase{"SpacesKept", {"SystemDrive= C: "}, "SystemDrive", " C: "},
        TLookupCase{"EntryWithoutEquals", {"SystemDrive", "SystemDrive=F:"}, "SystemDrive", "F:"},
        TLookupCase{"EmptyNameNeverMatches", {"=C:=C:\\"}, "", std::nullopt},
        // 0x40 and 0x60 differ only in the case bit, yet are not letters.
        TLookupCase{"NonLettersAreNotFolded", {"A@B=1", "A[=2"}, "A`b", std::nullopt},
        TLookupCase{"CyrillicNameInAnyCase", {AnsiText(u8"ПУТЬЁ=x")}, AnsiText(u8"путьё"), "x"}),
    [](const testing::TestParamInfo<TLookupCase>& info) { return std::string(info.param.Description); });

// The real process environment now, as the system holds it, in UTF-8: on Windows through the run-time library's
// wide copy, which is what the startup copy is taken from.
std::optional<std::string> VariableNow(const char* name) {
#ifdef _WIN32
    const wchar_t* value = _wgetenv(Wide(name).c_str());
    if (value == nullptr)
        return std::nullopt;
    return Narrow(value);
#else
    const char* value = std::getenv(name);
    if (value == nullptr)
        return std::nullopt;
    return std::string(value);
#endif
}

void SetVariable(const char* name, const std::optional<std::string>& value) {
#ifdef _WIN32
    // An empty value removes the variable; none of the tests sets an empty one.
    _wputenv_s(Wide(name).c_str(), value ? Wide(*value).c_str() : L"");
#else
    if (value)
        setenv(name, value->c_str(), 1);
    else
        unsetenv(name);
#endif
}

// Restores a variable of the real process environment after a test changed it.
class TRestoredVariable {
public:
    explicit TRestoredVariable(const char* name) : FName(name), FValue(VariableNow(name)) {}
    ~TRestoredVariable() { SetVariable(FName, FValue); }

    TRestoredVariable(const TRestoredVariable&) = delete;
    TRestoredVariable& operator=(const TRestoredVariable&) = delete;

private:
    const char* FName;
    std::optional<std::string> FValue;
};

TEST(ProcessEnvironment, SeesVariablePresentAtStart) {
    const char* name = VariableNow("PATH") ? "PATH" : "HOME";
    const std::optional<std::string> value = VariableNow(name);
    if (!value)
        GTEST_SKIP() << "neither PATH nor HOME is set";
    EXPECT_EQ(ProcessEnvironment().Lookup(name), Utf8ToAnsi(*value));
}

TEST(ProcessEnvironment, IgnoresVariableSetLater) {
    const char* name = "PLOMRIK_SET_AFTER_START";
    ASSERT_EQ(VariableNow(name), std::nullopt);
    TRestoredVariable restored(name);
    SetVariable(name, "1");
    EXPECT_EQ(ProcessEnvironment().Lookup(name), std::nullopt);
}

TEST(ProcessEnvironment, IgnoresLaterChangeOfVariablePresentAtStart) {
    const char* name = VariableNow("PATH") ? "PATH" : "HOME";
    if (!VariableNow(name))
        GTEST_SKIP() << "neither PATH nor HOME is set";
    const std::optional<String> atStart = ProcessEnvironment().Lookup(name);
    TRestoredVariable restored(name);
    SetVariable(name, "changed");
    EXPECT_EQ(ProcessEnvironment().Lookup(name), atStart);
}

// The system's encoding is UTF-8 on Linux and UTF-16 on Windows; either way the copy is in the program's code page,
// where a character that it lacks is a NUL, so that a value used as a name never reaches another file.
TEST(ProcessEnvironment, StartupCopyIsConvertedFromTheSystemEncodingToAnsi) {
    // Only a fresh process takes a new copy, so the check runs in a re-executed child that
    // inherits the variable.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TRestoredVariable restored("PLOMRIK_GREETING");
    SetVariable("PLOMRIK_GREETING", reinterpret_cast<const char*>(u8"Привет, 世界"));
    EXPECT_EXIT(
        std::exit(ProcessEnvironment().Lookup("PLOMRIK_GREETING") == AnsiText(u8"Привет, ") + String(2, '\0') ? 0 : 1),
        testing::ExitedWithCode(0), "");
}

// A value that is no text at all, a byte that UTF-8 never has or a lone surrogate, names no file either.
TEST(ProcessEnvironment, AValueThatIsNoTextHasANulForEachBrokenPartInTheStartupCopy) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TRestoredVariable restored("PLOMRIK_NOT_TEXT");
#ifdef _WIN32
    SetEnvironmentVariableW(L"PLOMRIK_NOT_TEXT", L"C:\\\xD800x");
#else
    SetVariable("PLOMRIK_NOT_TEXT", "C:\\\xFFx");
#endif
    EXPECT_EXIT(std::exit(ProcessEnvironment().Lookup("PLOMRIK_NOT_TEXT") == String("C:\\\0x", 5) ? 0 : 1),
                testing::ExitedWithCode(0), "");
}

TEST(ScopedEnvironment, ReplacesProcessEnvironmentUntilDestroyed) {
    const std::vector<String> startup = ProcessEnvironment().Entries();
    {
        TScopedOverride scoped(EnvironmentInUse(), TEnvironment({"SystemDrive=D:"}));
        EXPECT_EQ(ProcessEnvironment().Lookup("SystemDrive"), "D:");
        EXPECT_EQ(ProcessEnvironment().Entries(), std::vector<String>{"SystemDrive=D:"});
    }
    EXPECT_EQ(ProcessEnvironment().Entries(), startup);
}

TEST(ScopedEnvironment, NestedReplacementRestoresTheOuterOne) {
    const std::vector<String> startup = ProcessEnvironment().Entries();
    {
        TScopedOverride outer(EnvironmentInUse(), TEnvironment({"SystemDrive=D:"}));
        {
            TScopedOverride inner(EnvironmentInUse(), TEnvironment({"SystemDrive=E:"}));
            EXPECT_EQ(ProcessEnvironment().Lookup("SystemDrive"), "E:");
        }
        EXPECT_EQ(ProcessEnvironment().Lookup("SystemDrive"), "D:");
    }
    EXPECT_EQ(ProcessEnvironment().Entries(), startup);
}

} // namespace

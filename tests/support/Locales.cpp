#include "tests/support/Locales.h"

#include <clocale>
#include <cstdlib>

#include <locale.h>
#include <unistd.h>

// glibc's newlocale builds a search list from LOCPATH and never frees it; only the tests set LOCPATH, so the
// leak checker of the sanitizer build lets that list go. The frame reads argz_add_sep or __argz_add_sep,
// depending on the symbols at hand; the pattern matches both.
extern "C" const char* __lsan_default_suppressions() { return "leak:argz_add_sep\n"; }

namespace {

bool LocaleLoads(const std::string& name) {
    locale_t locale = newlocale(LC_TIME_MASK, name.c_str(), nullptr);
    if (!locale)
        return false;
    freelocale(locale);
    return true;
}

std::string FindProgram(const std::string& name) {
    const char* path = getenv("PATH");
    std::string folders = std::string(path ? path : "") + ":/usr/bin:/usr/sbin:/bin:/sbin";
    for (std::size_t start = 0; start <= folders.size();) {
        std::size_t end = folders.find(':', start);
        if (end == std::string::npos)
            end = folders.size();
        const std::string candidate = folders.substr(start, end - start) + "/" + name;
        if (end > start && access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return {};
}

} // namespace

TVariableRestorer::TVariableRestorer(const char* name) : FName(name) {
    if (const char* value = getenv(name))
        FSaved = value;
}

TVariableRestorer::~TVariableRestorer() { Set(FSaved ? FSaved->c_str() : nullptr); }

void TVariableRestorer::Set(const char* value) const {
    if (value)
        setenv(FName.c_str(), value, 1);
    else
        unsetenv(FName.c_str());
}

TTestLocales::TTestLocales(const std::vector<TLocaleBuild>& builds) {
    if (const char* built = getenv("PLOMRIK_TEST_LOCALES"); built && *built) {
        FLocPath.Set(built);
        for (const auto& build : builds)
            if (!LocaleLoads(build.Name))
                FProblem += build.Name + " is not among the locales that the TestLocales test built in " + built + "\n";
        return;
    }
    const std::string localedef = FindProgram("localedef");
    if (localedef.empty()) {
        FProblem = "localedef not found; it comes with the Debian package 'locales'";
        return;
    }
    FLocPath.Set(FFolder.Path().c_str());
    const std::string log = FFolder.File("localedef.log");
    for (const auto& build : builds) {
        // localedef warns and exits with 1 over gaps it fills itself; whether newlocale accepts the result is
        // what counts.
        const std::string command = "'" + localedef + "' -c -i '" + build.Source + "' -f " + build.Charmap + " '" +
                                    FFolder.File(build.Name) + "' >'" + log + "' 2>&1";
        const int status = std::system(command.c_str());
        if (!LocaleLoads(build.Name))
            FProblem += "localedef could not build " + build.Name + " (status " + std::to_string(status) + "):\n" +
                        ReadBytes(log) + "\n";
    }
}

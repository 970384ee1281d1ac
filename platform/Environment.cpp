#include "platform/Environment.h"

#include "platform/CodePage.h"
#include "platform/SystemServices.h"

#include <string_view>
#include <utility>

namespace {

bool EqualIgnoringCase(std::string_view left, std::string_view right) {
    if (left.size() != right.size())
        return false;
    for (std::size_t i = 0; i < left.size(); ++i)
        if (AnsiLowerCase(left[i]) != AnsiLowerCase(right[i]))
            return false;
    return true;
}

} // namespace

// A function-local static, so that an initialiser in another file that asks for the environment
// before this file's initialisers have run still gets a constructed copy. Not guarded: tests
// replace the environment from the thread that runs them.
TEnvironment& EnvironmentInUse() {
    static TEnvironment copy(StartupEnvironmentEntries());
    return copy;
}

namespace {

// Forces the copy during static initialisation rather than at first use, so that nothing the
// process does to its environment later (setenv in main, in a library, in a test) gets into it.
[[maybe_unused]] const TEnvironment& StartupEnvironmentTakenEarly = EnvironmentInUse();

} // namespace

TEnvironment::TEnvironment(std::vector<String> entries) : FEntries(std::move(entries)) {}

std::optional<String> TEnvironment::Lookup(const String& name) const {
    // No variable has an empty name; without this, "=C:=C:\" style entries would answer it.
    if (name.empty())
        return std::nullopt;
    for (const String& entry : FEntries) {
        if (entry.size() > name.size() && entry[name.size()] == '=' &&
            EqualIgnoringCase(std::string_view(entry).substr(0, name.size()), name))
            return entry.substr(name.size() + 1);
    }
    return std::nullopt;
}

const TEnvironment& ProcessEnvironment() { return EnvironmentInUse(); }

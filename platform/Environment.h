#pragma once

#include "platform/AnsiString.h"
#include "platform/ScopedOverride.h"

#include <optional>
#include <vector>

/// A copy of a process environment: "NAME=value" entries in the ANSI code page, where a character that the code page
/// lacks is a NUL, so that a value used as a name never reaches another file.
class TEnvironment {
public:
    TEnvironment() = default;
    explicit TEnvironment(std::vector<String> entries);

    /// The value of the first entry whose whole name equals name in any letter case and is followed by "=".
    std::optional<String> Lookup(const String& name) const;
    const std::vector<String>& Entries() const { return FEntries; }

private:
    std::vector<String> FEntries;
};

/// The environment that ProcessEnvironment gives: the copy taken when the process started, unless a test put another
/// in its place through a TScopedOverride.
TEnvironment& EnvironmentInUse();
/// The environment in use.
const TEnvironment& ProcessEnvironment();

#pragma once

#include "platform/AnsiString.h"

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

/// The environment in use: the copy taken when the process started, unless a test replaced it.
const TEnvironment& ProcessEnvironment();

/// Puts a test's own environment in place for its lifetime, restoring the previous one after.
class TScopedEnvironment {
public:
    explicit TScopedEnvironment(TEnvironment environment);
    ~TScopedEnvironment();
    TScopedEnvironment(const TScopedEnvironment&) = delete;
    TScopedEnvironment& operator=(const TScopedEnvironment&) = delete;

private:
    TEnvironment FEnvironment;
    const TEnvironment* FPrevious;
};

#pragma once

#include "tests/support/TempDir.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

/// Sets an environment variable for a test and puts the old value back afterwards.
class TVariableRestorer {
public:
    explicit TVariableRestorer(const char* name);
    ~TVariableRestorer();
    TVariableRestorer(const TVariableRestorer&) = delete;
    TVariableRestorer& operator=(const TVariableRestorer&) = delete;

    /// Gives the variable a value; nullptr removes it.
    void Set(const char* value) const;

private:
    std::string FName;
    std::optional<std::string> FSaved;
};

/// A locale for the tests to build: its source (a name under the system's sources, or a file), charmap and name.
struct TLocaleBuild {
    std::string Source;
    std::string Charmap;
    std::string Name;
};

/// Points LOCPATH, while it lives, at the locales that CTest's TestLocales test built once for the whole run (the
/// folder that PLOMRIK_TEST_LOCALES names), or, in a test program run by itself, at a folder of its own where it
/// builds them. glibc ignores its installed locale archive while LOCPATH is set, so every locale a test reads is
/// built for the tests.
class TTestLocales {
public:
    explicit TTestLocales(const std::vector<TLocaleBuild>& builds);
    /// What went wrong, or empty when every locale loads.
    const std::string& Problem() const { return FProblem; }
    const TTempDir& Folder() const { return FFolder; }

private:
    TTempDir FFolder;
    TVariableRestorer FLocPath{"LOCPATH"};
    std::string FProblem;
};

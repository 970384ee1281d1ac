#pragma once

#include <type_traits>
#include <utility>

// Every replaceable part of the program (the clock, the time-settings reader, the environment, the file calls, the
// piece of a long write sent on to the disk, the dialog interaction, the editor's capacity, the document's editor
// and status line, the Win32 widget calls) is one variable that holds the real thing from
// the start, so that the program's own path never asks whether a test replaced it. A test changes such a variable
// only through this class, which puts back what the variable held however the test ends.

/// Holds a replaceable variable's value from when it was made and puts that value back when it goes.
template <class T> class TScopedOverride {
public:
    /// Puts value in the variable until this goes.
    TScopedOverride(T& variable, std::type_identity_t<T> value)
        : FVariable(variable),
          FSaved(std::exchange(variable, std::move(value))) {}
    /// Leaves the variable as it is, for the test to change in place until this goes.
    explicit TScopedOverride(T& variable) : FVariable(variable), FSaved(variable) {}
    ~TScopedOverride() { FVariable = std::move(FSaved); }
    TScopedOverride(const TScopedOverride&) = delete;
    TScopedOverride& operator=(const TScopedOverride&) = delete;

private:
    T& FVariable;
    T FSaved;
};

#pragma once

#include <functional>

/// A save under way on the user-interface thread, for as long as it lives: what would cut a save short waits for
/// the last one to end.
class TSaveUnderWay {
public:
    TSaveUnderWay();
    ~TSaveUnderWay();
    TSaveUnderWay(const TSaveUnderWay&) = delete;
    TSaveUnderWay& operator=(const TSaveUnderWay&) = delete;

    /// Whether a save is under way now.
    static bool Now();
    /// Runs action at once when no save is under way, else as the last one ends; a later call takes the place of an
    /// action that still waits.
    static void AfterSaves(std::function<void()> action);
};

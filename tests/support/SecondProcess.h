#pragma once

#include <cstdint>
#include <memory>
#include <string>

// What the file tables do to a file from outside the file services, said the same way on every system: a second
// process that holds it, and its Windows attributes.

/// How a second process holds a file: what it does with it, and what it lets others do meanwhile.
enum class THolding {
    ReadingSharingReading,
    ReadingSharingReadingAndWriting,
    ReadingSharingNothing,
    WritingSharingReading,
    WritingSharingReadingAndWriting,
    WritingSharingNothing,
};

/// A second process that holds the file as asked while it lives (a whole-file lock on Linux, which has a reader's
/// lock and a writer's lock only, so that no reader keeps other readers out; share modes on Windows); throws
/// std::runtime_error when it cannot start, cannot hold the file, or the system has no such way of holding it.
class TFileHeldElsewhere {
public:
    TFileHeldElsewhere(const std::string& path, THolding holding);
    ~TFileHeldElsewhere();
    TFileHeldElsewhere(const TFileHeldElsewhere&) = delete;
    TFileHeldElsewhere& operator=(const TFileHeldElsewhere&) = delete;

private:
    struct THolder;
    std::unique_ptr<THolder> FHolder;
};

/// Gives the file these Windows attributes (the values of TFileAttribute, archive 0x20); false where the file
/// system keeps none (on Linux, where it keeps no user extended attributes).
bool SetWindowsAttributes(const std::string& path, std::uint32_t attributes);
/// The file's Windows attributes as the system keeps them; 0 where it keeps none.
std::uint32_t WindowsAttributesOf(const std::string& path);

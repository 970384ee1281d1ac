#pragma once

#include <memory>
#include <string>

// The locks that Linux programs take on a whole file, each held by a second process: the sharing tables of the
// POSIX file services run a row for each.

/// A kind of whole-file lock: of fcntl, held by the open file description or by the process, or of flock.
enum class TLockKind { OfdRead, OfdWrite, ProcessRead, ProcessWrite, FlockShared, FlockExclusive };

/// The kind's name, for test messages.
const char* LockKindName(TLockKind kind);

/// A second process that holds the whole file with a lock of the kind while it lives; throws std::runtime_error when
/// it cannot start or cannot take the lock.
class TFileLockedElsewhere {
public:
    TFileLockedElsewhere(const std::string& path, TLockKind kind);
    ~TFileLockedElsewhere();
    TFileLockedElsewhere(const TFileLockedElsewhere&) = delete;
    TFileLockedElsewhere& operator=(const TFileLockedElsewhere&) = delete;

private:
    struct THolder;
    std::unique_ptr<THolder> FHolder;
};

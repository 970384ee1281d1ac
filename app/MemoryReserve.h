#pragma once

#include <cstddef>

class TApplication;

/// The room held back from the start, sized so that a file dialog, the error box and a repaint find room in it:
/// with the address space capped at its use, 64 MB left the toolkit waiting for a painting thread that it could not
/// make, and 128 MB saw every dialog, the boxes and a save through. Untouched, it costs no memory; on Windows it is
/// commit charge, as that is where memory runs out there.
constexpr std::size_t EmergencyReserveSize = std::size_t(128) << 20;

/// Holds an emergency reserve of address space while it lives. The first allocation that fails gives the reserve
/// up and goes on in its room; the error box then tells of the exhausted memory, and the reserve is taken back once
/// it can be had. Installs itself in the application object, which must outlive it.
class TEmergencyReserve {
public:
    explicit TEmergencyReserve(TApplication& application, std::size_t size = EmergencyReserveSize);
    ~TEmergencyReserve();
    TEmergencyReserve(const TEmergencyReserve&) = delete;
    TEmergencyReserve& operator=(const TEmergencyReserve&) = delete;

    /// Whether the reserve is held now.
    static bool Held();

private:
    TApplication& FApplication;
};

/// Gives the reserve up after an allocation failed, to be tried again; false when there was none to give. Safe in
/// any thread and inside the allocator's callers, as it allocates nothing.
bool GiveUpEmergencyReserve() noexcept;

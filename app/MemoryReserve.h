#pragma once

#include <cstddef>

class TApplication;

/// The room held back from the start, sized so that a file dialog, the error box and a repaint find room in it.
constexpr std::size_t EmergencyReserveSize = std::size_t(64) << 20;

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

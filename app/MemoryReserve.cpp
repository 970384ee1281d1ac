#include "app/MemoryReserve.h"

#include "platform/Memory.h"
#include "platform/widgets/Application.h"

#include <atomic>
#include <exception>
#include <mutex>
#include <new>
#include <optional>

namespace {

// Any thread may run out of memory; the toolkit's own threads too.
std::mutex ReserveLock;
std::optional<TMemoryReserve> Reserve;
std::atomic<bool> RanOut{false};

/// The new handler: the first failure gives the reserve up, and the allocation is tried again in its room; with no
/// reserve left, the allocation fails as it would have.
void GiveUpReserve() {
    if (!GiveUpEmergencyReserve())
        throw std::bad_alloc();
}

bool IsOutOfMemory(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::bad_alloc&) {
        return true;
    } catch (...) {
        return false;
    }
}

void TakeBackReserve() {
    std::lock_guard<std::mutex> lock(ReserveLock);
    if (Reserve)
        Reserve->Take();
}

} // namespace

bool GiveUpEmergencyReserve() noexcept {
    std::lock_guard<std::mutex> lock(ReserveLock);
    if (!Reserve || !Reserve->Release())
        return false;
    RanOut = true;
    return true;
}

TEmergencyReserve::TEmergencyReserve(TApplication& application, std::size_t size) : FApplication(application) {
    // The toolkit's painting threads would each take a heap's worth of address space from a reserve given up.
    ShareOneHeap();
    {
        std::lock_guard<std::mutex> lock(ReserveLock);
        Reserve.emplace(size);
    }
    RanOut = false;
    std::set_new_handler(GiveUpReserve);
    // A failure that the toolkit saw without the new handler (its own allocations, thrown as std::bad_alloc) gives
    // the reserve up too, so that the box finds room.
    application.OnException = [&application](std::exception_ptr error) {
        if (IsOutOfMemory(error)) {
            std::lock_guard<std::mutex> lock(ReserveLock);
            if (Reserve)
                Reserve->Release();
            RanOut = false;
        }
        application.ShowException(TApplication::AsException(error));
    };
    // Between messages nothing is being drawn or built: the box is shown there, and the reserve taken back.
    application.OnIdle = [&application] {
        if (RanOut.exchange(false))
            application.ShowException(TApplication::AsException(std::make_exception_ptr(std::bad_alloc())));
        if (!Held())
            TakeBackReserve();
    };
}

TEmergencyReserve::~TEmergencyReserve() {
    FApplication.OnIdle = nullptr;
    FApplication.OnException = nullptr;
    std::set_new_handler(nullptr);
    std::lock_guard<std::mutex> lock(ReserveLock);
    Reserve.reset();
}

bool TEmergencyReserve::Held() {
    std::lock_guard<std::mutex> lock(ReserveLock);
    return Reserve && Reserve->Held();
}

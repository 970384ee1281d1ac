#pragma once

#include "platform/AnsiString.h"

#include <cstddef>
#include <string_view>

/// Gives text room for size bytes; a large room is asked for in huge pages, as faulting in tens of MB 4 KB at a
/// time costs more than reading them.
void ReserveRoom(String& text, std::size_t size);

/// Advises the system on a block of the heap just allocated, which a large one asks for huge pages: the editor fills
/// tens of MB as soon as it has them at a million lines, and in 4 KB pages that is the largest single cost of a load.
void AdviseLargeBlock(void* block, std::size_t size);

/// Room for bytes that are written before they are read: not cleared, and in huge pages when large.
class TByteBuffer {
public:
    TByteBuffer() = default;
    /// Room for size bytes; throws std::bad_alloc when there is none.
    explicit TByteBuffer(std::size_t size);
    ~TByteBuffer();
    TByteBuffer(TByteBuffer&& other) noexcept;
    TByteBuffer& operator=(TByteBuffer&& other) noexcept;
    TByteBuffer(const TByteBuffer&) = delete;
    TByteBuffer& operator=(const TByteBuffer&) = delete;

    char* Data() { return FData; }
    std::size_t Size() const { return FSize; }
    std::string_view View() const { return {FData, FSize}; }

private:
    char* FData = nullptr;
    std::size_t FSize = 0;
};

/// Has every thread allocate from one heap, where the C library would give each thread a heap of its own; each
/// such heap takes tens of MB of address space at once, which would swallow an emergency reserve at its first use.
void ShareOneHeap();

/// Address space held back, so that when memory runs out it can be given up and what must still run finds room.
class TMemoryReserve {
public:
    /// A reserve of size bytes, taken at once when it can be had.
    explicit TMemoryReserve(std::size_t size);
    ~TMemoryReserve();
    TMemoryReserve(const TMemoryReserve&) = delete;
    TMemoryReserve& operator=(const TMemoryReserve&) = delete;

    /// Whether the reserve is held now.
    bool Held() const { return FRoom != nullptr; }
    /// Takes the reserve again when it is not held; whether it is held now.
    bool Take();
    /// Gives the reserve up; whether there was one to give.
    bool Release();

private:
    std::size_t FSize;
    void* FRoom = nullptr;
};

#pragma once

#include "platform/AnsiString.h"

#include <cstddef>
#include <string_view>

/// Gives text room for size bytes; a large room is asked for in huge pages, as faulting in tens of MB 4 KB at a
/// time costs more than reading them.
void ReserveRoom(String& text, std::size_t size);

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
    /// Keeps the first size bytes, at most Size(), in the same room.
    void Shrink(std::size_t size);
    /// Room for size bytes with the first Size() kept; throws std::bad_alloc when there is none.
    void Grow(std::size_t size);

private:
    char* FData = nullptr;
    std::size_t FSize = 0;
};

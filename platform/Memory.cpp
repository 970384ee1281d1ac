#include "platform/Memory.h"

#include "platform/SystemServices.h"

#include <cstdlib>
#include <new>
#include <utility>

void ReserveRoom(String& text, std::size_t size) {
    text.reserve(size);
    AdviseLargeRoom(text.data(), size);
}

void AdviseLargeBlock(void* block, std::size_t size) { AdviseLargeRoom(static_cast<char*>(block), size); }

TByteBuffer::TByteBuffer(std::size_t size) : FData(static_cast<char*>(std::malloc(size ? size : 1))), FSize(size) {
    if (!FData)
        throw std::bad_alloc();
    AdviseLargeRoom(FData, size);
}

TByteBuffer::~TByteBuffer() { std::free(FData); }

TByteBuffer::TByteBuffer(TByteBuffer&& other) noexcept
    : FData(std::exchange(other.FData, nullptr)),
      FSize(std::exchange(other.FSize, 0)) {}

TByteBuffer& TByteBuffer::operator=(TByteBuffer&& other) noexcept {
    std::swap(FData, other.FData);
    std::swap(FSize, other.FSize);
    return *this;
}

TMemoryReserve::TMemoryReserve(std::size_t size) : FSize(size) { Take(); }

TMemoryReserve::~TMemoryReserve() { Release(); }

bool TMemoryReserve::Take() {
    if (!FRoom)
        FRoom = MapReserve(FSize);
    return FRoom != nullptr;
}

bool TMemoryReserve::Release() {
    if (!FRoom)
        return false;
    UnmapReserve(std::exchange(FRoom, nullptr), FSize);
    return true;
}

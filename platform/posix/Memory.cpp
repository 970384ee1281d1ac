#include "platform/Memory.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include <sys/mman.h>

namespace {

constexpr std::uintptr_t HugePage = std::uintptr_t(2) << 20;

/// Asks for huge pages in a large room; only whole huge pages inside it, and the advice is a hint whose failure
/// changes nothing.
void AdviseHugePages(char* room, std::size_t size) {
    if (size < 2 * HugePage)
        return;
    const auto start = reinterpret_cast<std::uintptr_t>(room);
    const std::uintptr_t begin = (start + HugePage - 1) & ~(HugePage - 1);
    const std::uintptr_t end = (start + size) & ~(HugePage - 1);
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

} // namespace

void ReserveRoom(String& text, std::size_t size) {
    text.reserve(size);
    AdviseHugePages(text.data(), size);
}

TByteBuffer::TByteBuffer(std::size_t size) { Grow(size); }

TByteBuffer::~TByteBuffer() { std::free(FData); }

TByteBuffer::TByteBuffer(TByteBuffer&& other) noexcept
    : FData(std::exchange(other.FData, nullptr)), FSize(std::exchange(other.FSize, 0)) {}

TByteBuffer& TByteBuffer::operator=(TByteBuffer&& other) noexcept {
    std::swap(FData, other.FData);
    std::swap(FSize, other.FSize);
    return *this;
}

void TByteBuffer::Shrink(std::size_t size) { FSize = std::min(FSize, size); }

void TByteBuffer::Grow(std::size_t size) {
    auto* room = static_cast<char*>(std::malloc(size ? size : 1));
    if (!room)
        throw std::bad_alloc();
    AdviseHugePages(room, size);
    if (FSize)
        std::memcpy(room, FData, FSize);
    std::free(FData);
    FData = room;
    FSize = size;
}

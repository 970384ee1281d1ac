// The C library's malloc, calloc and realloc, each tried once more after the emergency reserve is given up when it
// fails, and pthread_create likewise. The toolkit allocates most of what it paints with malloc and uses it
// unchecked, and waits for ever on a painting thread that could not be made: a failure there never reaches the new
// handler. A large block is advised for huge pages as it is handed out, the editor's document and line index among
// them, before anything touches it. Each call goes on to the library's own, so that its free and the rest of its
// family match every block.
#include "app/MemoryReserve.h"
#include "platform/Memory.h"

#include <cerrno>
#include <cstddef>

#include <dlfcn.h>
#include <pthread.h>

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);

void* malloc(std::size_t size) {
    void* block = __libc_malloc(size);
    if (!block && size && GiveUpEmergencyReserve())
        block = __libc_malloc(size);
    if (block)
        AdviseLargeBlock(block, size);
    return block;
}

void* calloc(std::size_t count, std::size_t size) {
    void* block = __libc_calloc(count, size);
    if (!block && count && size && GiveUpEmergencyReserve())
        block = __libc_calloc(count, size);
    if (block)
        AdviseLargeBlock(block, count * size);
    return block;
}

void* realloc(void* block, std::size_t size) {
    void* moved = __libc_realloc(block, size);
    if (!moved && size && GiveUpEmergencyReserve())
        moved = __libc_realloc(block, size);
    if (moved)
        AdviseLargeBlock(moved, size);
    return moved;
}

int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*start)(void*),
                   void* argument) noexcept {
    using TCreate = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    static const auto create = reinterpret_cast<TCreate>(dlsym(RTLD_NEXT, "pthread_create"));
    // A thread's stack is mapped with the thread, which fails as an allocation does.
    int result = create(thread, attributes, start, argument);
    if ((result == EAGAIN || result == ENOMEM) && GiveUpEmergencyReserve())
        result = create(thread, attributes, start, argument);
    return result;
}
}

/*
 * Replaces the global operator new and delete with malloc and free plus one shared counter, so a
 * new and its delete add two.
 */
#include <plektaro/tests/support/counting_heap.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Constant-initialized, so allocations made by static constructors count too.
std::atomic<long> calls{0};

void* allocate(std::size_t size) {
    calls.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would pass for exhausted memory here.
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

void release(void* p) noexcept {
    // Deleting null frees nothing, so it leaves the count alone.
    if (!p)
        return;
    calls.fetch_add(1, std::memory_order_relaxed);
    std::free(p);
}

} // namespace

long plektaro::test::heapCalls() {
    return calls.load(std::memory_order_relaxed);
}

void* operator new(std::size_t size) {
    return allocate(size);
}
void* operator new[](std::size_t size) {
    return allocate(size);
}
void operator delete(void* p) noexcept {
    release(p);
}
void operator delete[](void* p) noexcept {
    release(p);
}
void operator delete(void* p, std::size_t) noexcept {
    release(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    release(p);
}

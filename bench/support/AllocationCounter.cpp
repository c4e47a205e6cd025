#include "support/AllocationCounter.h"

#include <cstdlib>
#include <new>

#include "engine/physics/PhysicsWorld.h"

namespace {
std::atomic<size_t> g_allocations{0};
}

size_t alloc_counter::count() {
    return g_allocations.load(std::memory_order_relaxed) + PhysicsWorld::library_allocations();
}

void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) {
        return p;
    }
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

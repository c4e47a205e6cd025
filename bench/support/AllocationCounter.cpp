/*
 * Counts heap allocations at two levels. The replaced operator new bumps one relaxed atomic, to
 * which count() adds the physics library's own figure, while process_count() reads a counter
 * exported by a preloaded library. A static object restarts the program with that library before
 * main runs, so benchmarks normally run in the second process image.
 */
#include "support/AllocationCounter.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <new>
#include <string>
#include <vector>

#include "engine/physics/PhysicsWorld.h"

namespace {
std::atomic<size_t> g_allocations{0};

using PreloadCount = size_t (*)();

PreloadCount preload_count() {
    // Looked up once and cached; null means that no loaded object exports the symbol.
    static const auto f = reinterpret_cast<PreloadCount>(dlsym(RTLD_DEFAULT, "errand_preload_allocations"));
    return f;
}

// The driver allocates in its own threads, which no replaced operator new
// sees: the benchmark starts itself again, once, with the counter preloaded.
struct StartPreloaded {
    StartPreloaded() {
        if (preload_count() || std::getenv("ERRAND_BENCH_NO_PRELOAD") || std::getenv("ERRAND_BENCH_PRELOADED")) {
            return;
        }
        std::ifstream in("/proc/self/cmdline", std::ios::binary);
        const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<std::string> args;
        // Arguments are separated by NUL bytes: with a, NUL, b, c, NUL the loop takes "a", then
        // "bc" from index 2, and stops at 5.
        for (size_t at = 0; at < all.size();) {
            const size_t end = all.find('\0', at);
            args.push_back(all.substr(at, end == std::string::npos ? std::string::npos : end - at));
            at = end == std::string::npos ? all.size() : end + 1;
        }
        if (args.empty()) {
            return;
        }
        std::vector<char*> argv;
        for (std::string& a : args) {
            argv.push_back(a.data());
        }
        // execv needs a null-terminated array. Its pointers reach into args, so args must not
        // change before the call.
        argv.push_back(nullptr);
        std::string preload = ERRAND_ALLOC_PRELOAD;
        if (const char* old = std::getenv("LD_PRELOAD"); old && *old) {
            preload += std::string(":") + old;
        }
        setenv("LD_PRELOAD", preload.c_str(), 1);
        // Also stops a second try when the library could not be loaded.
        setenv("ERRAND_BENCH_PRELOADED", "1", 1);
        execv("/proc/self/exe", argv.data());
        // Could not start again: carry on without the process-wide count.
    }
};
const StartPreloaded g_start_preloaded;
}  // namespace

size_t alloc_counter::count() {
    return g_allocations.load(std::memory_order_relaxed) + PhysicsWorld::library_allocations();
}

std::optional<size_t> alloc_counter::process_count() {
    if (PreloadCount f = preload_count()) {
        return f();
    }
    return std::nullopt;
}

void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would read as out of memory here, so a zero size asks for
    // one byte.
    if (void* p = std::malloc(size ? size : 1)) {
        return p;
    }
    throw std::bad_alloc();
}
// Forwards to the single-object form, so an array counts once.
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

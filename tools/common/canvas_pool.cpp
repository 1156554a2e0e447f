#include "tools/common/canvas_pool.h"

#include <map>

namespace gfx::pool {

namespace {

constexpr size_t kSmall = 64 * 1024;               // below this, plain new and delete
constexpr size_t kCacheLimit = 256u * 1024 * 1024;  // kept per thread at most

// Size classes a quarter of a power of two apart, so near sizes share buffers.
size_t ClassOf(size_t bytes) {
    size_t p = 1;
    while (p < bytes) p <<= 1;
    size_t step = p / 8;
    size_t c = p / 2;
    while (c < bytes) c += step;
    return c;
}

struct Cache {
    std::map<size_t, std::vector<void*>> free;
    size_t bytes = 0;
    ~Cache() {
        for (auto& [size, list] : free)
            for (void* p : list) ::operator delete(p);
    }
};

Cache& ThreadCache() {
    thread_local Cache cache;
    return cache;
}

}  // namespace

void* Take(size_t bytes) {
    if (bytes < kSmall) return ::operator new(bytes);
    size_t c = ClassOf(bytes);
    Cache& cache = ThreadCache();
    auto it = cache.free.find(c);
    if (it != cache.free.end() && !it->second.empty()) {
        void* p = it->second.back();
        it->second.pop_back();
        cache.bytes -= c;
        return p;
    }
    return ::operator new(c);
}

void Give(void* p, size_t bytes) {
    if (!p) return;
    if (bytes < kSmall) {
        ::operator delete(p);
        return;
    }
    size_t c = ClassOf(bytes);
    Cache& cache = ThreadCache();
    if (cache.bytes + c > kCacheLimit) {
        ::operator delete(p);
        return;
    }
    cache.free[c].push_back(p);
    cache.bytes += c;
}

}  // namespace gfx::pool

// Buffer reuse for the painting kit: large pixel buffers are kept per thread
// after use and handed out again, so painting many sheets and masks does not
// pay the operating system for fresh pages every time.
#pragma once

#include <cstddef>
#include <new>
#include <vector>

namespace gfx {

namespace pool {
// Memory for `bytes`; large requests come from this thread's cache when it can.
void* Take(size_t bytes);
// Returns memory taken with the same size.
void Give(void* p, size_t bytes);
}  // namespace pool

template <class T>
struct PoolAlloc {
    using value_type = T;
    PoolAlloc() = default;
    template <class U>
    PoolAlloc(const PoolAlloc<U>&) {}
    T* allocate(size_t n) { return static_cast<T*>(pool::Take(n * sizeof(T))); }
    void deallocate(T* p, size_t n) { pool::Give(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const PoolAlloc<U>&) const { return true; }
};

using FloatBuffer = std::vector<float, PoolAlloc<float>>;
using ByteBuffer = std::vector<unsigned char, PoolAlloc<unsigned char>>;

}  // namespace gfx

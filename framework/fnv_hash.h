// FNV-1a, 64 bits, over the bytes of the values fed to it: the digest of state
// hashes and of tests that compare runs. Runs that feed the same values agree.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

class Fnv1a {
public:
    Fnv1a& Bytes(const void* p, size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        for (size_t i = 0; i < n; ++i) h_ = (h_ ^ b[i]) * 1099511628211ULL;
        return *this;
    }
    // The value's bytes as they lie in memory.
    template <class T>
    Fnv1a& Add(const T& v) {
        static_assert(std::is_trivially_copyable_v<T>);
        unsigned char b[sizeof(T)];
        std::memcpy(b, &v, sizeof(T));
        return Bytes(b, sizeof(T));
    }
    uint64_t value() const { return h_; }

private:
    uint64_t h_ = 1469598103934665603ULL;
};

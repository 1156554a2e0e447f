// FNV-1a, 64 bits, over the bytes of the values fed to it: the digest of state
// hashes and of tests that compare runs. Runs that feed the same values agree.
#pragma once

#include <bit>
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
        if constexpr (sizeof(T) <= 8 && std::endian::native == std::endian::little) {
            // The bytes in memory order, from a word (one step a byte, no byte
            // array: the state hash of every play step goes through here).
            uint64_t w = 0;
            std::memcpy(&w, &v, sizeof(T));
            uint64_t h = h_;
            for (size_t i = 0; i < sizeof(T); ++i, w >>= 8) h = (h ^ (w & 0xFF)) * 1099511628211ULL;
            h_ = h;
            return *this;
        } else {
            unsigned char b[sizeof(T)];
            std::memcpy(b, &v, sizeof(T));
            return Bytes(b, sizeof(T));
        }
    }
    uint64_t value() const { return h_; }

private:
    uint64_t h_ = 1469598103934665603ULL;
};

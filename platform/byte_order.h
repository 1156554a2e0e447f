// Multi-byte numbers in byte buffers. Every file the game reads or writes keeps
// its numbers little-endian, field by field (namespace le); the picture formats
// that store them big-endian (PNG, JPEG headers) read through namespace be.
// Header-only, so the platform, the archive, the framework and the tools share it.
#pragma once

#include <cstdint>

namespace le {

inline uint16_t Get16(const void* src) {
    const auto* p = static_cast<const uint8_t*>(src);
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
inline uint32_t Get32(const void* src) {
    const auto* p = static_cast<const uint8_t*>(src);
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
inline uint64_t Get64(const void* src) {
    const auto* p = static_cast<const uint8_t*>(src);
    return static_cast<uint64_t>(Get32(p)) | (static_cast<uint64_t>(Get32(p + 4)) << 32);
}

inline void Put16(void* dst, uint16_t v) {
    auto* p = static_cast<uint8_t*>(dst);
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
inline void Put32(void* dst, uint32_t v) {
    auto* p = static_cast<uint8_t*>(dst);
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Appends to a byte container (std::vector<uint8_t> or std::string).
template <class Bytes>
void Append16(Bytes& out, uint16_t v) {
    out.push_back(static_cast<typename Bytes::value_type>(v & 0xFF));
    out.push_back(static_cast<typename Bytes::value_type>(v >> 8));
}
template <class Bytes>
void Append32(Bytes& out, uint32_t v) {
    Append16(out, static_cast<uint16_t>(v));
    Append16(out, static_cast<uint16_t>(v >> 16));
}

}  // namespace le

namespace be {

inline uint16_t Get16(const void* src) {
    const auto* p = static_cast<const uint8_t*>(src);
    return static_cast<uint16_t>((p[0] << 8) | p[1]);
}
inline uint32_t Get32(const void* src) {
    const auto* p = static_cast<const uint8_t*>(src);
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]);
}

}  // namespace be

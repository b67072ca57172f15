#pragma once
// Byte-exact access to little-endian file fields, independent of the host's
// byte order and of the compiler's struct layout.
#include <bit>
#include <cstdint>

inline uint32_t GetU32LE(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline int32_t GetI32LE(const uint8_t* p) { return static_cast<int32_t>(GetU32LE(p)); }
inline float GetF32LE(const uint8_t* p) { return std::bit_cast<float>(GetU32LE(p)); }

inline void PutU32LE(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}
inline void PutI32LE(uint8_t* p, int32_t v) { PutU32LE(p, static_cast<uint32_t>(v)); }
inline void PutF32LE(uint8_t* p, float v) { PutU32LE(p, std::bit_cast<uint32_t>(v)); }

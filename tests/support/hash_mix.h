#pragma once
// Folds a value's bytes into a running 64-bit FNV-1a hash: the tests compare
// whole runs repaint by repaint through such hashes.

#include <cstdint>
#include <cstring>

constexpr std::uint64_t kHashStart = 14695981039346656037ull;

template <class T>
void mix(std::uint64_t& h, const T& value)
{
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    for (unsigned char b : bytes) {
        h = (h ^ b) * 1099511628211ull;
    }
}

#pragma once
// Little-endian integers in byte buffers, as the vault file stores them.

#include <cstdint>
#include <string>
#include <string_view>

namespace tavrik {

template <typename T>
void put_le(std::string& out, T value) {
    for (std::size_t i = 0; i < sizeof(T); ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

template <typename T>
void store_le(char* at, T value) {
    for (std::size_t i = 0; i < sizeof(T); ++i) at[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

template <typename T>
T load_le(const char* at) {
    T value = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i)
        value |= static_cast<T>(static_cast<std::uint8_t>(at[i])) << (8 * i);
    return value;
}

}  // namespace tavrik

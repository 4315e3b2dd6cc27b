#pragma once
// Element ids: 20 characters over a-z, A-Z, 0-9.

#include <cstddef>
#include <cstdint>
#include <string>

namespace tavrik {

// The same seed always gives the same text: a 64-bit LCG stepped once per character.
std::string seeded_id(std::uint64_t seed, std::size_t length);

// A fresh id from the clock's nanoseconds and a process-wide counter.
std::string new_element_id();

// The seed a new element takes from its id: the low 32 bits of FNV-1a 64 of its bytes.
std::uint32_t seed_of_id(const std::string& id);

}  // namespace tavrik

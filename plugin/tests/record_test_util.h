#pragma once
// Shared by the plugin record tests: fixture files and random texts that stress the writer
// (quotes, backslashes, control characters, non-ASCII, empty).

#include <fstream>
#include <random>
#include <sstream>
#include <string>

namespace tavrik::record_test {

inline std::string read_data(const std::string& name) {
    std::ifstream in(std::string(TAVRIK_TEST_DATA) + "/" + name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline std::string random_text(std::mt19937& rng, std::size_t max_len = 8) {
    static const char* const pieces[] = {"a", "Z", "0", ".", " ", "\"", "\\", "'", "\n", "\t", "\r", "\x01",
                                         "\x1f", "\x7f", "é", "😀", "ключ", "#", "=", "[", "]", "\\u0041"};
    std::string out;
    std::size_t n = rng() % (max_len + 1);
    for (std::size_t i = 0; i < n; ++i) out += pieces[rng() % std::size(pieces)];
    return out;
}

}  // namespace tavrik::record_test

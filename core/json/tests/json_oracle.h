#pragma once
// Python's json module as the oracle of JSON tests: a script run on a file of inputs, and
// random values with the parts that trip writers up (nesting, non-ASCII and control
// characters, integers at the ends of their ranges, floats of every size).

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "core/json/json_value.h"
#include "shared/private_temp_dir.h"
#include "shared/tests/outside_tools.h"

namespace tavrik::json_oracle {

inline bool have_python() {
    return std::system("python3 -c 'import json' > /dev/null 2>&1") == 0;
}

// Runs `python3 script input` with the input written to a file; its standard output, or none
// when it failed.
inline std::optional<std::string> run_python(const std::string& script, const std::string& input) {
    auto dir = private_temp_dir("tavrik-json-oracle");
    if (!dir) return std::nullopt;
    const std::filesystem::path script_path = *dir / "oracle.py", input_path = *dir / "input";
    std::ofstream(script_path, std::ios::binary) << script;
    std::ofstream(input_path, std::ios::binary) << input;
    const std::string command = "python3 " + script_path.string() + " " + input_path.string();
    FILE* pipe = popen(command.c_str(), "r");
    std::optional<std::string> out;
    if (pipe) {
        std::string text;
        char buf[65536];
        std::size_t n;
        while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) text.append(buf, n);
        if (pclose(pipe) == 0) out = std::move(text);
    }
    std::filesystem::remove_all(*dir);
    return out;
}

inline std::string random_json_text(std::mt19937_64& rng) {
    static const char* const kPieces[] = {"a",      "Z",   "é",  "日本", "😀",    "\"",   "\\",
                                          "/",      "\n",  "\t", "\x01", "\x1f", "\x7f", " ",
                                          "\u2028", "key", "\r", "\b",   "\f"};
    std::string text;
    const std::size_t n = rng() % 6;
    for (std::size_t i = 0; i < n; ++i) text += kPieces[rng() % std::size(kPieces)];
    return text;
}

inline double random_double(std::mt19937_64& rng) {
    switch (rng() % 6) {
        case 0:
            return static_cast<double>(static_cast<std::int64_t>(rng() % 2001) - 1000);
        case 1:
            return std::ldexp(static_cast<double>(rng() % 1000000) / 7.0,
                              static_cast<int>(rng() % 120) - 60);
        case 2: {
            double d;
            std::uint64_t bits = rng();
            std::memcpy(&d, &bits, sizeof d);
            return std::isfinite(d) ? d : 0.5;
        }
        case 3:
            return std::pow(10.0, static_cast<int>(rng() % 40) - 20);
        case 4:
            return (rng() % 2 ? 1 : -1) * static_cast<double>(rng() % 100000) / 100.0;
        default:
            return rng() % 2 ? 1e16 : 1e-5;
    }
}

inline JsonValue random_json(std::mt19937_64& rng, int depth = 0) {
    const int pick = static_cast<int>(rng() % (depth >= 4 ? 7 : 9));
    switch (pick) {
        case 0:
            return nullptr;
        case 1:
            return rng() % 2 == 0;
        case 2: {
            static const std::uint64_t kEnds[] = {0, 1, 9223372036854775807ull,
                                                  9223372036854775808ull, 18446744073709551615ull};
            return rng() % 2 ? JsonValue(kEnds[rng() % std::size(kEnds)]) : JsonValue(rng());
        }
        case 3: {
            static const std::int64_t kEnds[] = {-1, -9223372036854775807ll - 1, -4294967296ll};
            return kEnds[rng() % std::size(kEnds)];
        }
        case 4:
        case 5:
            return random_double(rng);
        case 6:
            return random_json_text(rng);
        case 7: {
            JsonValue list = JsonValue::array();
            const std::size_t n = rng() % 4;
            for (std::size_t i = 0; i < n; ++i) list.push_back(random_json(rng, depth + 1));
            return list;
        }
        default: {
            JsonValue object = JsonValue::object();
            const std::size_t n = rng() % 4;
            for (std::size_t i = 0; i < n; ++i)
                object[random_json_text(rng)] = random_json(rng, depth + 1);
            return object;
        }
    }
}

}  // namespace tavrik::json_oracle

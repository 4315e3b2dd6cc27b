#pragma once
// Shared by the plugin record tests: fixture files and random texts that stress the writer
// (quotes, backslashes, control characters, non-ASCII, empty).

#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <string_view>

#include "core/value/value.h"
#include "plugin/grants_file.h"
#include "plugin/signers_file.h"
#include "plugin/store_file.h"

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

inline std::size_t below(std::mt19937& rng, std::size_t n) { return rng() % n; }

inline Grants random_grants(std::mt19937& rng) {
    Grants g;
    for (std::size_t i = 0, n = below(rng, 4); i < n; ++i) {
        Grant grant;
        grant.version = random_text(rng);
        grant.enabled = below(rng, 2);
        for (std::size_t j = 0, m = below(rng, 4); j < m; ++j) grant.permissions.insert(random_text(rng, 3));
        for (std::size_t j = 0, m = below(rng, 3); j < m; ++j) grant.hosts.push_back(random_text(rng));
        for (std::size_t j = 0, m = below(rng, 3); j < m; ++j) grant.sockets.push_back(random_text(rng));
        for (std::size_t j = 0, m = below(rng, 3); j < m; ++j) grant.heard[random_text(rng, 4)] = {random_text(rng, 3)};
        g.plugins[random_text(rng, 4)] = grant;
    }
    for (std::size_t i = 0, n = below(rng, 4); i < n; ++i) {
        Pinned p;
        switch (below(rng, 4)) {
            case 0: p = OneKey{random_text(rng)}; break;
            case 1: p = KeyList{{random_text(rng), random_text(rng)}}; break;
            case 2: p = Trust{{random_text(rng)}, std::nullopt}; break;
            default: p = Trust{{}, Mark{rng() * (rng() + 1ull) % 9223372036854775807ull, random_text(rng)}};
        }
        g.signers[random_text(rng, 4)] = p;
    }
    return g;
}

// Any kind; lists of tables and maps nest down to `depth` 4.
inline Value random_value(std::mt19937& rng, int depth = 0) {
    switch (below(rng, depth > 3 ? 4 : 7)) {
        case 0: return Value(below(rng, 2) == 0);
        case 1: return Value(static_cast<std::int64_t>(rng()) - static_cast<std::int64_t>(rng()) * 4096);
        case 2: return Value(static_cast<double>(static_cast<int>(rng())) / 7.0);
        case 3: return Value(random_text(rng));
        case 4: {
            ValueList list;
            bool tables = below(rng, 2);
            for (std::size_t i = 0, n = below(rng, 4); i < n; ++i) {
                if (tables) {
                    ValueMap m;
                    for (std::size_t j = 0, k = below(rng, 3); j < k; ++j) m[random_text(rng, 3)] = random_value(rng, depth + 1);
                    list.push_back(Value(std::move(m)));
                } else {
                    list.push_back(random_value(rng, depth + 1));
                }
            }
            return Value(std::move(list));
        }
        default: {
            ValueMap m;
            for (std::size_t j = 0, k = below(rng, 4); j < k; ++j) m[random_text(rng, 3)] = random_value(rng, depth + 1);
            return Value(std::move(m));
        }
    }
}

inline Store random_store(std::mt19937& rng) {
    Store s;
    s.version = random_text(rng);
    for (std::size_t i = 0, n = below(rng, 3); i < n; ++i) s.secrets.insert(random_text(rng));
    for (std::size_t i = 0, n = below(rng, 3); i < n; ++i) s.settings[random_text(rng, 3)] = random_value(rng);
    for (std::size_t i = 0, n = below(rng, 5); i < n; ++i) s.data[random_text(rng, 3)] = random_value(rng);
    return s;
}

inline SignersLog random_signers_log(std::mt19937& rng) {
    SignersLog log;
    for (std::size_t i = 0, n = below(rng, 4); i < n; ++i)
        log.changes.push_back({below(rng, 2) ? rng() * (rng() + 1ull) % 9223372036854775807ull : i + 1,
                               below(rng, 2) ? Kind::Add : Kind::Remove, random_text(rng), random_text(rng),
                               random_text(rng), random_text(rng)});
    return log;
}

// Hex text: `pair` written `times` over.
inline std::string hex(std::string_view pair, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += pair;
    return out;
}

}  // namespace tavrik::record_test

#pragma once
// The live yjs peer (tools/yjs_peer.mjs under Node), for tests: one request and one answer a
// line, in JSON, bytes in base64. Under CI=true a missing Node or yjs fails the test.


#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "shared/tests/line_child.h"
#include "shared/tests/outside_tools.h"

extern char** environ;

namespace tavrik::crdt::testing {

using Bytes = std::vector<std::uint8_t>;

inline std::string to_base64(const Bytes& bytes) {
    static const char* abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        const unsigned v = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        out += {abc[v >> 18], abc[(v >> 12) & 63], abc[(v >> 6) & 63], abc[v & 63]};
    }
    if (i + 1 == bytes.size()) {
        const unsigned v = bytes[i] << 16;
        out += {abc[v >> 18], abc[(v >> 12) & 63], '=', '='};
    } else if (i + 2 == bytes.size()) {
        const unsigned v = (bytes[i] << 16) | (bytes[i + 1] << 8);
        out += {abc[v >> 18], abc[(v >> 12) & 63], abc[(v >> 6) & 63], '='};
    }
    return out;
}

inline Bytes from_base64(const std::string& text) {
    auto value = [](char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '+') return 62;
        if (c == '/') return 63;
        return -1;
    };
    Bytes out;
    unsigned acc = 0;
    int bits = 0;
    for (char c : text) {
        const int v = value(c);
        if (v < 0) continue;
        acc = (acc << 6) | static_cast<unsigned>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<std::uint8_t>((acc >> bits) & 0xFF));
        }
    }
    return out;
}

class YjsPeer {
public:
    // Why the peer can't run here, or none once it runs.
    std::optional<std::string> start() {
        const char* root = std::getenv("TAVRIK_SOURCE_DIR");
        const std::filesystem::path checkout = root ? root : ".";
        const auto modules = checkout / "third_party/npm/node_modules";
        if (!std::filesystem::exists(modules / "yjs/package.json")) return "yjs is not installed (run scripts/setup)";
        if (std::system("node --version > /dev/null 2>&1") != 0) return "node is not on PATH";
        const std::string script = (checkout / "crdt/tests/tools/yjs_peer.mjs").string();
        if (auto why = child_.start({"node", script, modules.string()})) return why;
        auto answer = call({{"op", "text"}, {"doc", -1}});
        if (answer.is_null()) return "the yjs peer did not answer";
        return std::nullopt;
    }

    // The answer, or null when the peer is gone.
    nlohmann::json call(const nlohmann::json& request) { return child_.call(request); }

    // Requests whose answer must be ok; a failure is reported on the test.
    nlohmann::json must(const nlohmann::json& request) {
        auto answer = call(request);
        EXPECT_TRUE(answer.is_object() && answer.value("ok", false)) << request.dump() << " -> " << answer.dump();
        return answer;
    }

    void new_doc(int doc, std::uint64_t client) { must({{"op", "new"}, {"doc", doc}, {"client", client}}); }
    bool apply(int doc, const Bytes& update) {
        auto a = call({{"op", "apply"}, {"doc", doc}, {"update", to_base64(update)}});
        return a.is_object() && a.value("ok", false);
    }
    std::string text(int doc) { return must({{"op", "text"}, {"doc", doc}}).value("text", ""); }
    Bytes version(int doc) { return from_base64(must({{"op", "version"}, {"doc", doc}}).value("version", "")); }
    Bytes export_since(int doc, const Bytes& since = {}) {
        nlohmann::json r{{"op", "export"}, {"doc", doc}};
        if (!since.empty()) r["since"] = to_base64(since);
        return from_base64(must(r).value("update", ""));
    }
    Bytes insert(int doc, std::size_t index, const std::string& text) {
        return from_base64(must({{"op", "insert"}, {"doc", doc}, {"index", index}, {"text", text}}).value("update", ""));
    }
    Bytes erase(int doc, std::size_t index, std::size_t length) {
        return from_base64(must({{"op", "delete"}, {"doc", doc}, {"index", index}, {"length", length}}).value("update", ""));
    }
    std::size_t length(int doc) { return must({{"op", "length"}, {"doc", doc}}).value("length", 0u); }
    Bytes cursor(int doc, std::size_t index, int assoc) {
        return from_base64(must({{"op", "cursor"}, {"doc", doc}, {"index", index}, {"assoc", assoc}}).value("cursor", ""));
    }
    std::optional<std::size_t> resolve(int doc, const Bytes& cursor) {
        auto a = must({{"op", "resolve"}, {"doc", doc}, {"cursor", to_base64(cursor)}});
        if (!a.contains("index") || a["index"].is_null()) return std::nullopt;
        return a["index"].get<std::size_t>();
    }

private:
    testing_child::LineChild child_;
};

}  // namespace tavrik::crdt::testing

// Starts `peer`, or fails (CI) or skips the test when Node or yjs is missing.
#define TAVRIK_START_YJS_PEER(peer)                                       \
    do {                                                                  \
        if (auto why = (peer).start()) TAVRIK_MISSING_TOOL(*why);          \
    } while (0)

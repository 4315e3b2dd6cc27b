#include "remote/live_messages.h"

#include <set>

#include <nlohmann/json.hpp>

#include "shared/hex.h"

namespace tavrik::remote {
namespace {

template <typename... F>
struct Overload : F... {
    using F::operator()...;
};
template <typename... F>
Overload(F...) -> Overload<F...>;

std::string up_string(std::string_view s) { return nlohmann::json(std::string(s)).dump(); }

}  // namespace

std::string write_up(const Up& message) {
    return std::visit(Overload{
                          [](const UpJoin& m) {
                              return R"({"t":"join","page":)" + up_string(m.page) + R"(,"version":)" + up_string(m.version) + "}";
                          },
                          [](const UpLeave& m) { return R"({"t":"leave","page":)" + up_string(m.page) + "}"; },
                          [](const UpCaret& m) {
                              return R"({"t":"caret","page":)" + up_string(m.page) + R"(,"anchor":)" + up_string(m.anchor) +
                                     R"(,"head":)" + up_string(m.head) + "}";
                          },
                      },
                      message);
}

Result<Down> read_down(std::string_view text) {
    // A key given twice at the top makes the message unreadable (the parser keeps the last).
    bool repeated = false;
    std::set<std::string> keys;
    auto watch = [&](int depth, nlohmann::json::parse_event_t event, nlohmann::json& parsed) {
        if (depth == 1 && event == nlohmann::json::parse_event_t::key && !keys.insert(parsed.get<std::string>()).second)
            repeated = true;
        return true;
    };
    nlohmann::json j = nlohmann::json::parse(text.begin(), text.end(), watch, false);
    if (j.is_discarded() || !j.is_object()) return make_error("not a JSON object");
    if (repeated) return make_error("a key is given twice");
    std::string missing;
    auto text_of = [&](const char* key) -> std::string {
        auto it = j.find(key);
        if (it == j.end() || !it->is_string()) {
            missing = key;
            return {};
        }
        return it->get<std::string>();
    };
    const std::string t = text_of("t");
    if (!missing.empty()) return make_error("no message kind");
    Down out;
    if (t == "joined") {
        out = DownJoined{text_of("page"), text_of("version")};
    } else if (t == "caret") {
        DownCaret c{text_of("page"), text_of("device"), text_of("name"), text_of("color"), text_of("anchor"), text_of("head"), {}, false};
        if (auto dn = j.find("device_name"); dn != j.end()) {
            if (!dn->is_string()) return make_error("device_name isn't text");
            c.device_name = dn->get<std::string>();
        }
        if (auto mine = j.find("mine"); mine != j.end()) {
            if (!mine->is_boolean()) return make_error("mine isn't true or false");
            c.mine = mine->get<bool>();
        }
        out = std::move(c);
    } else if (t == "left") {
        out = DownLeft{text_of("page"), text_of("device")};
    } else if (t == "behind") {
        out = DownBehind{text_of("page")};
    } else if (t == "refused") {
        out = DownRefused{text_of("page"), text_of("error")};
    } else {
        return make_error("unknown message kind " + t);
    }
    if (!missing.empty()) return make_error("\"" + missing + "\" is missing or not text");
    return out;
}

std::vector<std::uint8_t> encode_update_frame(std::string_view page, std::span<const std::uint8_t> update) {
    std::vector<std::uint8_t> out;
    out.reserve(1 + page.size() + update.size());
    out.push_back(static_cast<std::uint8_t>(page.size() & 0xff));
    out.insert(out.end(), page.begin(), page.end());
    out.insert(out.end(), update.begin(), update.end());
    return out;
}

bool is_live_page_id(std::string_view id) {
    if (id.empty() || id.size() > 64) return false;
    for (char c : id) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
        if (!ok) return false;
    }
    return true;
}

std::optional<UpdateFrame> decode_update_frame(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) return std::nullopt;
    const std::size_t n = bytes[0];
    if (bytes.size() < 1 + n) return std::nullopt;
    std::string page(bytes.begin() + 1, bytes.begin() + 1 + static_cast<std::ptrdiff_t>(n));
    if (!is_live_page_id(page)) return std::nullopt;
    return UpdateFrame{std::move(page), {bytes.begin() + 1 + static_cast<std::ptrdiff_t>(n), bytes.end()}};
}

std::vector<std::uint8_t> live_hex_bytes(std::string_view hex) {
    return hex_decode(hex, kLiveHexLimit).value_or(std::vector<std::uint8_t>{});
}

}  // namespace tavrik::remote

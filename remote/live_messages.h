#pragma once
// What travels over the live socket: the JSON messages this device sends (`Up`), the ones the
// server sends (`Down`), and the binary update frames both send (one byte of page-id length,
// the page id, a CRDT update of the page).

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "shared/result.h"

namespace tavrik::remote {

// Cursors and versions travel as hex; more than this many bytes count as none.
inline constexpr std::size_t kLiveHexLimit = 0x8000;

struct UpJoin {
    std::string page;
    std::string version;  // hex
};
struct UpLeave {
    std::string page;
};
struct UpCaret {
    std::string page;
    std::string anchor;  // hex
    std::string head;    // hex
};
using Up = std::variant<UpJoin, UpLeave, UpCaret>;

struct DownJoined {
    std::string page;
    std::string version;
};
struct DownCaret {
    std::string page, device, name, color, anchor, head;
    std::string device_name;
    bool mine = false;
};
struct DownLeft {
    std::string page, device;
};
struct DownBehind {
    std::string page;
};
struct DownRefused {
    std::string page, error;
};
using Down = std::variant<DownJoined, DownCaret, DownLeft, DownBehind, DownRefused>;

// Compact JSON, keys in a fixed order: {"t":"join","page":..,"version":..}.
std::string write_up(const Up& message);

// One text message from the server; an unknown "t", a missing or repeated key or a value of
// the wrong type fails.
Result<Down> read_down(std::string_view text);

struct UpdateFrame {
    std::string page;
    std::vector<std::uint8_t> update;
};

// The id's length goes in one byte: callers pass ids of 1 to 64 characters.
std::vector<std::uint8_t> encode_update_frame(std::string_view page, std::span<const std::uint8_t> update);

// None unless the id is 1 to 64 ASCII letters, digits, "-" or "_".
std::optional<UpdateFrame> decode_update_frame(std::span<const std::uint8_t> bytes);

bool is_live_page_id(std::string_view id);

// Lower-case hex of a version or a cursor; hex that doesn't decode, or decodes past the limit,
// gives empty bytes.
std::vector<std::uint8_t> live_hex_bytes(std::string_view hex);

}  // namespace tavrik::remote

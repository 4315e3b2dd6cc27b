#include <cctype>
#include <string>

#include "core/export/markup_reading.h"
#include "core/export/page_safety.h"

namespace tavrik {

using markup::lower;

namespace {

// The scheme as a browser reads it: controls and blanks inside are ignored.
std::string address_scheme(std::string_view address) {
    std::string scheme;
    for (char c : address) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7F) continue;
        if (c == ':') return scheme;
        if (!std::isalnum(u) && c != '+' && c != '-' && c != '.') return {};
        scheme += lower(c);
    }
    return {};
}

}  // namespace

bool is_safe_address(std::string_view address, AddressUse use) {
    const std::string scheme = address_scheme(address);
    if (scheme == "javascript" || scheme == "vbscript" || scheme == "livescript") return false;
    if (scheme != "data") return true;
    std::string rest;
    for (char c : address) {
        if (static_cast<unsigned char>(c) > 0x20) rest += lower(c);
    }
    switch (use) {
        case AddressUse::Link:
            return false;
        case AddressUse::Picture:
            // SVG pictures can carry script when opened on their own.
            return rest.starts_with("data:image/") && !rest.starts_with("data:image/svg");
        case AddressUse::Audio:
            return rest.starts_with("data:audio/");
        case AddressUse::Video:
            return rest.starts_with("data:video/");
    }
    return false;
}

}  // namespace tavrik

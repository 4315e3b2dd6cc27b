#pragma once
// The buttons plugins put on the sidebar's section headings, as surfaces keyed "header/…": the
// rest of the key names the heading.

#include <cstdint>
#include <string>
#include <vector>

namespace tavrik {

// A surface a plugin placed in the window.
struct PluginSurface {
    std::string plugin;
    std::string key;
    std::string text;
    std::string detail;
    std::int32_t order = 0;
};

struct HeaderEntry {
    std::string name;
    std::string plugin;
    std::string key;
    std::string text;
    std::string detail;
    std::int32_t order = 0;
    friend bool operator==(const HeaderEntry&, const HeaderEntry&) = default;
};

// The surfaces keyed "header/…": the rest of the key names the header, and "own/x" is the
// plugin's own header "plugin-id/x".
std::vector<HeaderEntry> header_entries(const std::vector<PluginSurface>& surfaces);

}  // namespace tavrik

#include "ui/looks/icons/pack_toml.h"

#include <algorithm>

#include "plugin/toml/parser.h"

namespace tavrik {
namespace {

std::string kind_name(const toml::Node& node) { return toml::node_kind_name(node.kind); }

// The table form of a FileLook: optional `icon` and `color` strings, other keys ignored.
Result<FileLook> read_file_look(const toml::Node& table) {
    FileLook look;
    for (const auto& [key, node] : table.entries) {
        std::optional<std::string>* slot = key == "icon" ? &look.icon : key == "color" ? &look.color : nullptr;
        if (!slot) continue;
        if (node.kind != toml::NodeKind::String)
            return make_error("invalid type: " + kind_name(node) + ", expected a string for `" + key + "`");
        *slot = node.text;
    }
    return look;
}

std::string position(std::string_view text, std::size_t byte) {
    byte = std::min(byte, text.size());
    const std::size_t line = 1 + static_cast<std::size_t>(std::count(text.begin(), text.begin() + static_cast<long>(byte), '\n'));
    const std::size_t line_start = text.rfind('\n', byte == 0 ? 0 : byte - 1);
    const std::size_t column = byte - (line_start == std::string_view::npos || byte == 0 ? 0 : line_start + 1) + 1;
    return " at line " + std::to_string(line) + ", column " + std::to_string(column);
}

}  // namespace

Result<PackToml> read_pack_toml(std::string_view text) {
    toml::ReadResult<toml::Node> parsed = toml::parse_toml(text, toml::ParseLimits{.max_bytes = max_pack_toml_bytes});
    if (!parsed) {
        const toml::ManifestReadError& err = parsed.error();
        return make_error(err.message + (err.range ? position(text, err.range->start.value) : std::string()));
    }
    const toml::Node& root = parsed.value();
    PackToml out;
    if (auto it = root.entries.find("name"); it != root.entries.end() && it->second.kind == toml::NodeKind::String)
        out.name = it->second.text;
    if (auto it = root.entries.find("tint"); it != root.entries.end() && it->second.kind == toml::NodeKind::Boolean)
        out.tint = it->second.boolean;
    if (auto it = root.entries.find("files"); it != root.entries.end()) {
        out.has_files = true;
        if (it->second.is_table()) {
            out.files_is_table = true;
            for (const auto& [key, node] : it->second.entries) {
                if (node.kind == toml::NodeKind::String) out.files.emplace_back(key, FileLook{node.text, {}});
                else if (node.is_table()) out.files.emplace_back(key, read_file_look(node));
                else out.files.emplace_back(key, make_error("invalid type: " + kind_name(node) +
                                                            ", expected an icon's name or a table"));
            }
        }
    }
    return out;
}

}  // namespace tavrik

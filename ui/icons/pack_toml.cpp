#include "ui/icons/pack_toml.h"

// Header-only, so no library build of toml++ has to agree with these flags.
#undef TOML_HEADER_ONLY
#define TOML_HEADER_ONLY 1
#include <toml++/toml.h>

namespace tavrik {
namespace {

std::string kind_name(const toml::node& node) {
    switch (node.type()) {
    case toml::node_type::table: return "a table";
    case toml::node_type::array: return "an array";
    case toml::node_type::string: return "a string";
    case toml::node_type::integer: return "an integer";
    case toml::node_type::floating_point: return "a float";
    case toml::node_type::boolean: return "a boolean";
    case toml::node_type::date: return "a date";
    case toml::node_type::time: return "a time";
    case toml::node_type::date_time: return "a date-time";
    default: return "nothing";
    }
}

// The table form of a FileLook: optional `icon` and `color` strings, other keys ignored.
Result<FileLook> read_file_look(const toml::table& table) {
    FileLook look;
    for (const auto& [key, node] : table) {
        std::optional<std::string>* slot = key.str() == "icon" ? &look.icon : key.str() == "color" ? &look.color : nullptr;
        if (!slot) continue;
        const auto* text = node.as_string();
        if (!text) return make_error("invalid type: " + kind_name(node) + ", expected a string for `" +
                                     std::string(key.str()) + "`");
        *slot = text->get();
    }
    return look;
}

}  // namespace

Result<PackToml> read_pack_toml(std::string_view text) {
    toml::table root;
    try {
        root = toml::parse(text, std::string_view("pack.toml"));
    } catch (const toml::parse_error& err) {
        return make_error(std::string(err.description()) + " at line " + std::to_string(err.source().begin.line) +
                          ", column " + std::to_string(err.source().begin.column));
    }
    PackToml out;
    if (const auto* name = root.get_as<std::string>("name")) out.name = name->get();
    if (const auto* tint = root.get_as<bool>("tint")) out.tint = tint->get();
    if (const toml::node* files = root.get("files")) {
        out.has_files = true;
        if (const toml::table* table = files->as_table()) {
            out.files_is_table = true;
            for (const auto& [key, node] : *table) {
                if (const auto* name = node.as_string()) out.files.emplace_back(std::string(key.str()), FileLook{name->get(), {}});
                else if (const auto* look = node.as_table()) out.files.emplace_back(std::string(key.str()), read_file_look(*look));
                else out.files.emplace_back(std::string(key.str()), make_error("invalid type: " + kind_name(node) +
                                                                               ", expected an icon's name or a table"));
            }
        }
    }
    return out;
}

}  // namespace tavrik

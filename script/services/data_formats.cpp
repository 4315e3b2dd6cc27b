#include "script/services/data_formats.h"

#include <cmath>
#include <cstdlib>

#include "core/json/json_text.h"
#include "core/value/plain_json.h"
#include "plugin/toml/number_literal.h"
#include "plugin/toml/parser.h"
#include "plugin/toml/writer.h"
#include "shared/ascii_trim.h"

namespace tavrik::script {

namespace {

// Tables become objects, integers whole numbers (past 64 bits the nearest float), floats
// numbers (NaN and the infinities null), date-times their TOML text.
nlohmann::json node_json(const toml::Node& node) {
    switch (node.kind) {
    case toml::NodeKind::String:
    case toml::NodeKind::DateTime: return node.text;
    case toml::NodeKind::Boolean: return node.boolean;
    case toml::NodeKind::Integer: {
        std::optional<toml::IntegerValue> v = toml::convert_integer(node.text);
        if (!v) return nullptr;
        if (v->width == toml::IntegerWidth::I64) return static_cast<std::int64_t>(toml::integer_i64(*v));
        return std::strtod(toml::integer_decimal(*v).c_str(), nullptr);
    }
    case toml::NodeKind::Float: {
        std::optional<double> v = toml::convert_float(node.text);
        if (!v || !std::isfinite(*v)) return nullptr;
        return *v;
    }
    case toml::NodeKind::Array: {
        nlohmann::json list = nlohmann::json::array();
        for (const toml::Node& item : node.items) list.push_back(node_json(item));
        return list;
    }
    case toml::NodeKind::Table: break;
    }
    nlohmann::json object = nlohmann::json::object();
    for (const auto& [key, item] : node.entries) object[key] = node_json(item);
    return object;
}

}  // namespace

Result<std::string> data_json_text(const PlainData& data) {
    Result<nlohmann::json> tree = data_to_json(data);
    if (!tree) return std::move(tree).take_error();
    std::string out;
    append_json_compact(out, *tree);
    return out;
}

Result<nlohmann::json> toml_to_json(std::string_view text) {
    if (text.size() > MAX_FORMAT_TEXT_BYTES) return make_error("it's more than 1 MB");
    toml::ReadResult<toml::Node> doc = toml::parse_toml(text);
    if (!doc) return make_error(std::string(trim_ascii_space(doc.error().render())));
    return node_json(doc.value());
}

Result<std::string> data_to_toml(const PlainData& data) {
    const ValueMap* top = data.as_map();
    if (!top) return make_error("TOML is an object at the top");
    toml::DocumentWriter writer;
    // The writer quotes a key that isn't bare.
    for (const auto& [key, value] : *top) writer.entry(key, toml::inline_value_text(value));
    return std::move(writer).finish();
}

}  // namespace tavrik::script

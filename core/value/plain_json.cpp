#include "core/value/plain_json.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include <nlohmann/json.hpp>

namespace tavrik {

using nlohmann::json;

std::string data_depth_error() {
    const std::string n = std::to_string(MAX_DATA_DEPTH);
    return "it nests more than " + n + " deep: lists and objects go at most " + n + " deep";
}

Result<json> data_to_json(const PlainData& data, int depth) {
    if (depth > MAX_DATA_DEPTH) return make_error(data_depth_error());
    switch (data.kind()) {
    case ValueKind::Boolean: return json(*data.as_bool());
    case ValueKind::Integer: {
        std::int64_t i = *data.as_integer();
        if (i < 0) return json(i);
        return json(static_cast<std::uint64_t>(i));
    }
    case ValueKind::Float: {
        double f = *data.as_float();
        if (!std::isfinite(f)) return json(nullptr);
        return json(f);
    }
    case ValueKind::Text: return json(*data.as_text());
    case ValueKind::List: {
        json out = json::array();
        for (const auto& item : *data.as_list()) {
            Result<json> j = data_to_json(item, depth + 1);
            if (!j) return std::move(j).take_error();
            out.push_back(std::move(*j));
        }
        return out;
    }
    case ValueKind::Map: {
        json out = json::object();
        for (const auto& [key, value] : *data.as_map()) {
            Result<json> j = data_to_json(value, depth + 1);
            if (!j) return std::move(j).take_error();
            out.emplace(key, std::move(*j));
        }
        return out;
    }
    }
    return json(nullptr);
}

json data_to_json_or_null(const PlainData& data) {
    Result<json> j = data_to_json(data, 0);
    return j ? std::move(*j) : json(nullptr);
}

std::optional<PlainData> json_to_data(const json& j) {
    switch (j.type()) {
    case json::value_t::null:
    case json::value_t::discarded: return std::nullopt;
    case json::value_t::boolean: return PlainData(j.get<bool>());
    case json::value_t::number_integer: return PlainData(j.get<std::int64_t>());
    case json::value_t::number_unsigned: {
        std::uint64_t u = j.get<std::uint64_t>();
        if (u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return PlainData(static_cast<std::int64_t>(u));
        return PlainData(static_cast<double>(u));
    }
    case json::value_t::number_float: return PlainData(j.get<double>());
    case json::value_t::string: return PlainData(j.get_ref<const std::string&>());
    case json::value_t::array: {
        ValueList list;
        list.reserve(j.size());
        for (const auto& item : j) {
            if (auto d = json_to_data(item)) list.push_back(std::move(*d));
        }
        return PlainData(std::move(list));
    }
    case json::value_t::object: {
        ValueMap map;
        for (const auto& [key, value] : j.items()) {
            if (auto d = json_to_data(value)) map.emplace_hint(map.end(), key, std::move(*d));
        }
        return PlainData(std::move(map));
    }
    case json::value_t::binary: return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace tavrik

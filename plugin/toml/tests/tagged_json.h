#pragma once
// A parsed document in toml-test's tagged JSON: tables as objects, arrays as arrays, and
// each scalar as {"type", "value"} with integers in decimal and floats as their literal.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "plugin/toml/document.h"
#include "plugin/toml/number_literal.h"

namespace tavrik::toml {

inline std::string datetime_type(const std::string& text) {
    bool date = text.size() >= 10 && text[4] == '-';
    bool time = text.find(':') != std::string::npos;
    if (!time) return "date-local";
    if (!date) return "time-local";
    bool offset = text.substr(19).find_first_of("Z+-") != std::string::npos;
    return offset ? "datetime" : "datetime-local";
}

inline nlohmann::json tagged(const Node& n) {
    using nlohmann::json;
    switch (n.kind) {
        case NodeKind::Table: {
            json o = json::object();
            for (const auto& [k, v] : n.entries) o[k] = tagged(v);
            return o;
        }
        case NodeKind::Array: {
            json a = json::array();
            for (const auto& v : n.items) a.push_back(tagged(v));
            return a;
        }
        case NodeKind::String: return {{"type", "string"}, {"value", n.text}};
        case NodeKind::Boolean: return {{"type", "bool"}, {"value", n.boolean ? "true" : "false"}};
        case NodeKind::Integer: {
            auto v = convert_integer(n.text);
            return {{"type", "integer"}, {"value", v ? integer_decimal(*v) : "beyond"}};
        }
        case NodeKind::Float: return {{"type", "float"}, {"value", n.text}};
        case NodeKind::DateTime: return {{"type", datetime_type(n.text)}, {"value", n.text}};
    }
    return nullptr;
}

// Tells in `diff` the first place where another reader's tagged values differ from ours:
// date-times compare by kind only, floats by value (NaN equals NaN), integers our reader
// can't hold ("beyond") are passed over.
inline void compare_tagged(const nlohmann::json& ours, const nlohmann::json& theirs, const std::string& where, std::string& diff) {
    if (!diff.empty()) return;
    if (theirs.is_object() && theirs.contains("type") && theirs.contains("value") && theirs["value"].is_string() &&
        ours.is_object() && ours.contains("type") && ours["value"].is_string()) {
        std::string type = ours["type"];
        if (type.find("date") != std::string::npos || type.find("time") != std::string::npos) type = "datetime";
        if (type != theirs["type"]) { diff = where + ": type " + ours["type"].dump() + " vs " + theirs["type"].dump(); return; }
        std::string a = ours["value"], b = theirs["value"];
        if (ours["type"] == "float") {
            auto x = convert_float(a);
            double y = std::strtod(b.c_str(), nullptr);
            bool same = x && ((std::isnan(*x) && std::isnan(y)) || *x == y);
            if (!same) diff = where + ": float " + a + " vs " + b;
        } else if (ours["type"] == "integer") {
            if (a != "beyond" && a != b) diff = where + ": integer " + a + " vs " + b;
        } else if (type != "datetime" && a != b) {
            diff = where + ": " + a + " vs " + b;
        }
        return;
    }
    if (ours.type() != theirs.type() || ours.size() != theirs.size()) { diff = where + ": shape"; return; }
    if (ours.is_array()) {
        for (std::size_t i = 0; i < ours.size(); ++i) compare_tagged(ours[i], theirs[i], where + "[" + std::to_string(i) + "]", diff);
    } else if (ours.is_object()) {
        for (auto it = theirs.begin(); it != theirs.end(); ++it) {
            if (!ours.contains(it.key())) { diff = where + ": missing " + it.key(); return; }
            compare_tagged(ours[it.key()], it.value(), where + "." + it.key(), diff);
        }
    }
}

// The JSON lines an oracle program prints.
inline std::vector<nlohmann::json> run_json_lines(const std::string& command) {
    std::vector<nlohmann::json> out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    std::string text;
    char buf[65536];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) text.append(buf, n);
    pclose(pipe);
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line))
        if (!line.empty()) out.push_back(nlohmann::json::parse(line));
    return out;
}

}  // namespace tavrik::toml

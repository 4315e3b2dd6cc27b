#include "core/excalidraw/element_edits.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <unordered_set>

#include "core/excalidraw/drawing_file.h"
#include "core/excalidraw/element_id.h"
#include "core/json/json_text.h"
#include "fs/prefix_varint.h"
#include "shared/utf8.h"

namespace tavrik {
namespace {

constexpr std::string_view kNumberKeys[] = {"x",         "y",       "width", "height",   "angle",     "strokeWidth",
                                            "roughness", "opacity", "seed",  "fontSize", "fontFamily"};
constexpr std::string_view kTextKeys[] = {"id",          "type", "strokeColor", "backgroundColor", "fillStyle",
                                          "strokeStyle", "text", "textAlign"};

bool listed_key(std::string_view key, const auto& keys) {
    return std::find(std::begin(keys), std::end(keys), key) != std::end(keys);
}

bool finite_as_f32(const JsonValue& v) {
    if (!v.is_number()) return false;
    const double d = v.get<double>();
    return std::isfinite(d) && std::fabs(d) <= static_cast<double>(FLT_MAX);
}

std::string compact(const JsonValue& v) {
    std::string out;
    append_json_compact(out, v);
    return out;
}

void give_default_points(DrawingElement& e) {
    if (is_linear_kind(e.kind) && e.points.empty()) e.points = {{0.0f, 0.0f}, {e.width, e.height}};
}

bool names_removed(const JsonValue& v, std::string_view key, const std::unordered_set<std::string>& removed) {
    if (!v.is_object()) return false;
    auto it = v.find(key);
    return it != v.end() && it->is_string() && removed.count(it->get<std::string>());
}

}  // namespace

DrawingElement new_element(ElementKind kind, float x, float y, float width, float height) {
    DrawingElement e;
    e.id = new_element_id();
    e.kind = kind;
    e.x = x;
    e.y = y;
    e.width = width;
    e.height = height;
    e.fontFamily = 5;
    e.seed = seed_of_id(e.id);
    return e;
}

std::optional<std::string> check_element_fields(const JsonObject& object) {
    for (const auto& [key, value] : object) {
        if (value.is_null()) continue;
        if (listed_key(key, kNumberKeys) && !finite_as_f32(value))
            return "an element's " + key + " is a number, not " + compact(value);
        if (listed_key(key, kTextKeys) && !value.is_string())
            return "an element's " + key + " is text, not " + compact(value);
    }
    if (auto it = object.find("points"); it != object.end() && !it->second.is_null()) {
        bool ok = it->second.is_array();
        if (ok) {
            for (const JsonValue& p : it->second)
                ok = ok && p.is_array() && p.size() >= 2 && finite_as_f32(p[0]) && finite_as_f32(p[1]);
        }
        if (!ok) return std::string("an element's points are a list of [x, y]");
    }
    return std::nullopt;
}

Result<DrawingElement> element_from_value(const JsonValue& value) {
    if (!value.is_object()) return make_error("an element is an object");
    std::optional<DrawingElement> read = read_element(value);
    if (!read)
        return make_error("an element is an object with a type (rectangle, ellipse, diamond, arrow, line, freedraw, text)");
    const JsonObject& data = value.get_ref<const JsonObject&>();
    if (std::optional<std::string> bad = check_element_fields(data)) return make_error(*bad);
    DrawingElement e = std::move(*read);
    if (e.id.empty()) e.id = new_element_id();
    if (!data.count("seed")) e.seed = seed_of_id(e.id);
    if (!data.count("fontFamily")) e.fontFamily = 5;
    give_default_points(e);
    if (e.kind == ElementKind::text && !(data.count("width") && data.count("height"))) {
        const std::vector<std::string> lines = drawing_text_lines(e.text);
        std::size_t longest = 0;
        for (const std::string& line : lines) longest = std::max(longest, utf8_char_count(line));
        e.width = std::max(1.0f, static_cast<float>(longest) * e.fontSize * 0.55f);
        e.height = e.fontSize * std::max(1.0f, static_cast<float>(lines.size()) * 1.25f);
    }
    return e;
}

Result<DrawingElement> apply_element_changes(const DrawingElement& element, const JsonObject& patch) {
    if (std::optional<std::string> bad = check_element_fields(patch)) return make_error(*bad);
    JsonObject json = write_element(element);
    if (patch.count("text") && !patch.count("originalText")) json.erase("originalText");
    for (const auto& [key, value] : patch) {
        if (key == "id") continue;
        if (value.is_null()) json.erase(key);
        else json[key] = value;
    }
    std::optional<DrawingElement> read = read_element(JsonValue(std::move(json)));
    if (!read) return make_error("an element keeps a type, a word");
    give_default_points(*read);
    if (!element.read_form.form) read->read_form = {};  // still an element made here
    return std::move(*read);
}

void touch_element(DrawingElement& element, std::uint64_t now_ms) {
    std::uint64_t version = 2;
    // A whole number at or above 0 (a value made in memory may hold it signed).
    if (auto it = element.extra.find("version"); it != element.extra.end() && it->second.is_number_integer() &&
                                                 (it->second.is_number_unsigned() || it->second.get<std::int64_t>() >= 0))
        version = it->second.get<std::uint64_t>() + 1;
    element.extra["version"] = version;
    element.extra["versionNonce"] = static_cast<std::uint64_t>(static_cast<std::uint32_t>(fnv1a64(element.id + std::to_string(version))));
    element.extra["updated"] = now_ms;
}

void set_element_text(DrawingElement& element, std::string text) {
    element.text = std::move(text);
    element.extra.erase("originalText");
}

ElementBox element_bounds(const DrawingElement& e) {
    if (is_linear_kind(e.kind) && !e.points.empty()) {
        ElementBox b{e.x + e.points[0].x, e.y + e.points[0].y, e.x + e.points[0].x, e.y + e.points[0].y};
        for (const DrawingPoint& p : e.points) {
            b.min_x = std::min(b.min_x, e.x + p.x);
            b.max_x = std::max(b.max_x, e.x + p.x);
            b.min_y = std::min(b.min_y, e.y + p.y);
            b.max_y = std::max(b.max_y, e.y + p.y);
        }
        return b;
    }
    return {std::min(e.x, e.x + e.width), std::min(e.y, e.y + e.height), std::max(e.x, e.x + e.width),
            std::max(e.y, e.y + e.height)};
}

std::optional<ElementBox> elements_bounds(const std::vector<DrawingElement>& elements) {
    std::optional<ElementBox> out;
    // A comparison with NaN keeps the other value.
    const auto lower = [](float a, float b) { return b < a || std::isnan(a) ? b : a; };
    const auto upper = [](float a, float b) { return b > a || std::isnan(a) ? b : a; };
    for (const DrawingElement& e : elements) {
        if (e.isDeleted) continue;
        const ElementBox b = element_bounds(e);
        if (!out) {
            out = b;
            continue;
        }
        out->min_x = lower(out->min_x, b.min_x);
        out->min_y = lower(out->min_y, b.min_y);
        out->max_x = upper(out->max_x, b.max_x);
        out->max_y = upper(out->max_y, b.max_y);
    }
    return out;
}

std::optional<ElementBox> drawing_bounds(const Drawing& drawing) { return elements_bounds(drawing.elements); }

void center_bound_text(std::vector<DrawingElement>& elements) {
    std::vector<ElementBox> boxes;
    boxes.reserve(elements.size());
    for (const DrawingElement& e : elements) boxes.push_back(element_bounds(e));
    for (DrawingElement& e : elements) {
        if (!e.containerId) continue;
        for (std::size_t j = 0; j < elements.size(); ++j) {
            if (elements[j].id != *e.containerId) continue;
            e.x = (boxes[j].min_x + boxes[j].max_x) / 2 - e.width / 2;
            e.y = (boxes[j].min_y + boxes[j].max_y) / 2 - e.height / 2;
            break;
        }
    }
}

void remove_drawing_elements(std::vector<DrawingElement>& elements, const std::vector<std::string>& ids) {
    const std::unordered_set<std::string> given(ids.begin(), ids.end());
    std::unordered_set<std::string> removed;
    for (const DrawingElement& e : elements) {
        if (given.count(e.id) || (e.containerId && given.count(*e.containerId))) removed.insert(e.id);
    }
    if (removed.empty()) return;
    std::erase_if(elements, [&](const DrawingElement& e) { return removed.count(e.id) > 0; });
    for (DrawingElement& e : elements) {
        if (auto it = e.extra.find("boundElements"); it != e.extra.end() && it->second.is_array()) {
            auto& list = *it->second.get_ptr<JsonValue::array_t*>();
            std::erase_if(list, [&](const JsonValue& entry) { return names_removed(entry, "id", removed); });
        }
        for (std::string_view key : {"startBinding", "endBinding"}) {
            auto it = e.extra.find(key);
            if (it != e.extra.end() && names_removed(it->second, "elementId", removed)) it->second = nullptr;
        }
    }
}

std::vector<std::string> drawing_text_lines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            lines.emplace_back(text.substr(start));
            break;
        }
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.emplace_back(line);
        start = end + 1;
    }
    return lines;
}

}  // namespace tavrik

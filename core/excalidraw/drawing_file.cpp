#include "core/excalidraw/drawing_file.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <variant>

#include "core/document/edit_text.h"
#include "core/excalidraw/element_id.h"
#include "core/json/json_read.h"
#include "core/json/json_tree_builder.h"
#include "core/json/json_text.h"
#include "fs/prefix_varint.h"

namespace tavrik {
namespace {

constexpr std::string_view kOwnedKeys[] = {
    "id",          "type",        "x",           "y",         "width",          "height",       "angle",
    "strokeColor", "backgroundColor", "fillStyle", "strokeWidth", "strokeStyle", "roughness",   "opacity",
    "seed",        "points",      "startArrowhead", "endArrowhead", "text",      "fontSize",     "fontFamily",
    "textAlign",   "containerId", "groupIds",    "isDeleted", "locked"};

// Every key a drawing or an element writes of its own, in byte order: the members set are
// written in this order, merged with the kept ones, with no sorting.
constexpr std::string_view kWrittenKeys[] = {
    "angle",       "appState",    "autoResize",     "backgroundColor",  "boundElements", "containerId",
    "elements",    "endArrowhead", "endBinding",    "files",            "fillStyle",     "fontFamily",
    "fontSize",    "frameId",     "groupIds",       "height",           "id",            "isDeleted",
    "lastCommittedPoint", "lineHeight", "link",     "locked",           "opacity",       "originalText",
    "points",      "pressures",   "roughness",      "roundness",        "seed",          "simulatePressure",
    "source",      "startArrowhead", "startBinding", "strokeColor",     "strokeStyle",   "strokeWidth",
    "text",        "textAlign",   "type",           "updated",          "version",       "versionNonce",
    "verticalAlign", "width",     "x",              "y"};
constexpr std::size_t kWrittenKeyCount = std::size(kWrittenKeys);
static_assert(std::is_sorted(std::begin(kWrittenKeys), std::end(kWrittenKeys)));

// The place of a written key, found while compiling.
consteval std::size_t key(std::string_view name) {
    for (std::size_t i = 0; i < kWrittenKeyCount; ++i)
        if (kWrittenKeys[i] == name) return i;
    throw "not a written key";
}

// The place of a written key at run time.
std::optional<std::size_t> written_key_at(std::string_view name) {
    const auto* it = std::lower_bound(std::begin(kWrittenKeys), std::end(kWrittenKeys), name);
    if (it == std::end(kWrittenKeys) || *it != name) return std::nullopt;
    return static_cast<std::size_t>(it - std::begin(kWrittenKeys));
}

// The numbers an element keeps as written, in the order of ElementForm::numbers.
constexpr std::size_t kFormNumbers[] = {key("x"),         key("y"),         key("width"),
                                        key("height"),    key("angle"),     key("strokeWidth"),
                                        key("roughness"), key("opacity"),   key("fontSize")};

ElementForm form_of(const JsonObject& o) {
    ElementForm form;
    for (const auto& [name, item] : o)
        if (std::optional<std::size_t> at = written_key_at(name)) form.had |= std::uint64_t{1} << *at;
    for (std::size_t n = 0; n < std::size(kFormNumbers); ++n)
        if (const auto it = o.find(kWrittenKeys[kFormNumbers[n]]); it != o.end() && it->second.is_number())
            form.numbers[n] = it->second;
    return form;
}

bool had_member(const DrawingElement& e, std::size_t at) {
    return e.read_form.form && ((e.read_form.form->had >> at) & 1u);
}

// An owned member of an element read from a file that lacked it, holding the default: not
// written, so a save adds nothing the file didn't have.
bool left_out(const DrawingElement& e, std::size_t at, bool is_default) {
    return e.read_form.form && is_default && !had_member(e, at);
}

bool owned_key(std::string_view key) {
    for (std::string_view k : kOwnedKeys)
        if (k == key) return true;
    return false;
}

bool written_for_every_kind(std::string_view key) {
    for (std::string_view k : {"points", "startArrowhead", "endArrowhead", "text", "fontSize", "fontFamily",
                               "textAlign", "containerId"})
        if (k == key) return false;
    return true;
}

const JsonValue* member(const JsonObject& object, std::string_view key) {
    auto it = object.find(key);
    return it == object.end() ? nullptr : &it->second;
}

// A JSON number as a finite 32-bit float.
std::optional<float> finite_f32(const JsonValue* v) {
    if (!v || !v->is_number()) return std::nullopt;
    const double d = v->get<double>();
    if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(FLT_MAX)) return std::nullopt;
    return static_cast<float>(d);
}

void read_f32(const JsonObject& o, std::string_view key, float& field) {
    if (std::optional<float> v = finite_f32(member(o, key))) field = *v;
}

void read_text(const JsonObject& o, std::string_view key, std::string& field) {
    if (const JsonValue* v = member(o, key); v && v->is_string()) field = v->get<std::string>();
}

std::optional<std::string> optional_text(const JsonObject& o, std::string_view key) {
    if (const JsonValue* v = member(o, key); v && v->is_string()) return v->get<std::string>();
    return std::nullopt;
}

// A non-negative whole number's low 32 bits; else the default.
std::uint32_t read_u32(const JsonObject& o, std::string_view key, std::uint32_t fallback) {
    const JsonValue* v = member(o, key);
    if (!v) return fallback;
    if (v->is_number_unsigned()) return static_cast<std::uint32_t>(v->get<std::uint64_t>());
    if (v->is_number_integer()) {
        const std::int64_t i = v->get<std::int64_t>();
        return i < 0 ? fallback : static_cast<std::uint32_t>(i);
    }
    if (v->is_number_float()) {
        const double d = v->get<double>();
        if (d >= 0.0 && d < 18446744073709551616.0 && std::floor(d) == d)
            return static_cast<std::uint32_t>(static_cast<std::uint64_t>(d));
    }
    return fallback;
}

JsonValue rounded(float value) {
    const double r = rounded_number(value);
    return std::isfinite(r) ? JsonValue(r) : JsonValue(nullptr);
}

JsonValue widened(float value) {
    return std::isfinite(value) ? JsonValue(static_cast<double>(value)) : JsonValue(nullptr);
}

// The element's number n of ElementForm::numbers: as its file wrote it while it still reads
// as the value, else rounded (or widened, for an angle).
JsonValue number_of(const DrawingElement& e, std::size_t n, float value) {
    if (e.read_form.form) {
        const JsonValue& read = e.read_form.form->numbers[n];
        if (read.is_number() && static_cast<float>(read.get<double>()) == value) return read;
    }
    return kFormNumbers[n] == key("angle") ? widened(value) : rounded(value);
}

JsonValue optional_json(const std::optional<std::string>& text) {
    return text ? JsonValue(*text) : JsonValue(nullptr);
}

void add_absent(JsonObject& o, std::string_view key, JsonValue value) {
    if (o.find(key) == o.end()) o.emplace(std::string(key), std::move(value));
}

// Gives the element at `index` of the list a fresh id, seeded by what it holds, when its own is
// empty or one before it has it.
void repair_id(DrawingElement& e, std::size_t index, std::unordered_set<std::string>& used) {
    if (!e.id.empty() && used.insert(e.id).second) return;
    std::string basis = std::to_string(index) + ":" + e.id + ":";
    append_json_compact(basis, JsonValue(write_element(e)));
    std::uint64_t seed = fnv1a64(basis);
    std::string candidate = seeded_id(seed, 20);
    while (used.count(candidate)) candidate = seeded_id(++seed, 20);
    e.id = candidate;
    used.insert(e.id);
}

void repair_ids(std::vector<DrawingElement>& elements) {
    std::unordered_set<std::string> used;
    for (std::size_t i = 0; i < elements.size(); ++i) repair_id(elements[i], i, used);
}

}  // namespace

double rounded_number(float value) { return std::round(static_cast<double>(value) * 100.0) / 100.0; }

std::optional<DrawingElement> read_element(const JsonValue& value) {
    if (!value.is_object()) return std::nullopt;
    const JsonObject& o = value.get_ref<const JsonObject&>();
    const JsonValue* type = member(o, "type");
    if (!type || !type->is_string()) return std::nullopt;
    DrawingElement e;
    e.kind = element_kind_of(type->get_ref<const std::string&>());
    if (e.kind == ElementKind::other) e.otherType = type->get<std::string>();
    if (const JsonValue* points = member(o, "points"); points && points->is_array()) {
        for (const JsonValue& p : *points) {
            if (!p.is_array() || p.size() < 2) continue;
            const std::optional<float> px = finite_f32(&p[0]), py = finite_f32(&p[1]);
            if (px && py) e.points.push_back({*px, *py});
        }
    }
    // An unknown kind writes only the members every kind writes; the other owned ones it came
    // with are kept as read, so another program's element survives a save whole.
    for (const auto& [key, item] : o) {
        if (!owned_key(key) || (e.kind == ElementKind::other && !written_for_every_kind(key))) e.extra.emplace(key, item);
    }
    read_text(o, "id", e.id);
    read_f32(o, "x", e.x);
    read_f32(o, "y", e.y);
    read_f32(o, "width", e.width);
    read_f32(o, "height", e.height);
    read_f32(o, "angle", e.angle);
    read_text(o, "strokeColor", e.strokeColor);
    read_text(o, "backgroundColor", e.backgroundColor);
    read_text(o, "fillStyle", e.fillStyle);
    read_f32(o, "strokeWidth", e.strokeWidth);
    read_text(o, "strokeStyle", e.strokeStyle);
    read_f32(o, "roughness", e.roughness);
    read_f32(o, "opacity", e.opacity);
    e.seed = read_u32(o, "seed", 1);
    e.startArrowhead = optional_text(o, "startArrowhead");
    e.endArrowhead = optional_text(o, "endArrowhead");
    read_text(o, "text", e.text);
    read_f32(o, "fontSize", e.fontSize);
    e.fontFamily = read_u32(o, "fontFamily", 1);
    read_text(o, "textAlign", e.textAlign);
    e.containerId = optional_text(o, "containerId");
    if (const JsonValue* groups = member(o, "groupIds"); groups && groups->is_array()) {
        for (const JsonValue& g : *groups)
            if (g.is_string()) e.groupIds.push_back(g.get<std::string>());
    }
    if (const JsonValue* v = member(o, "isDeleted"); v && v->is_boolean()) e.isDeleted = v->get<bool>();
    if (const JsonValue* v = member(o, "locked"); v && v->is_boolean()) e.locked = v->get<bool>();
    if (const JsonValue* v = member(o, "roundness"); v && !v->is_null()) e.rounded = true;
    e.read_form.form = std::make_shared<const ElementForm>(form_of(o));
    return e;
}

JsonObject write_element(const DrawingElement& e) {
    JsonObject o = e.extra;
    static const DrawingElement fresh;
    const bool made_here = !e.read_form.form;
    const auto own = [&](std::size_t at, JsonValue value, bool is_default) {
        if (!left_out(e, at, is_default)) o[std::string(kWrittenKeys[at])] = std::move(value);
    };
    // A kept member's default, for an element made here, or one whose file had the member and
    // lost it since (a new text has its originalText made again).
    const auto absent = [&](std::string_view k, JsonValue value) {
        if (made_here || had_member(e, *written_key_at(k))) add_absent(o, k, std::move(value));
    };
    own(key("id"), e.id, false);
    own(key("type"), std::string(e.type_word()), false);
    own(key("x"), number_of(e, 0, e.x), e.x == fresh.x);
    own(key("y"), number_of(e, 1, e.y), e.y == fresh.y);
    own(key("width"), number_of(e, 2, e.width), e.width == fresh.width);
    own(key("height"), number_of(e, 3, e.height), e.height == fresh.height);
    own(key("angle"), number_of(e, 4, e.angle), e.angle == fresh.angle);
    own(key("strokeColor"), e.strokeColor, e.strokeColor == fresh.strokeColor);
    own(key("backgroundColor"), e.backgroundColor, e.backgroundColor == fresh.backgroundColor);
    own(key("fillStyle"), e.fillStyle, e.fillStyle == fresh.fillStyle);
    own(key("strokeWidth"), number_of(e, 5, e.strokeWidth), e.strokeWidth == fresh.strokeWidth);
    own(key("strokeStyle"), e.strokeStyle, e.strokeStyle == fresh.strokeStyle);
    own(key("roughness"), number_of(e, 6, e.roughness), e.roughness == fresh.roughness);
    own(key("opacity"), number_of(e, 7, e.opacity), e.opacity == fresh.opacity);
    own(key("seed"), static_cast<std::uint64_t>(e.seed), e.seed == fresh.seed);
    JsonValue groups = JsonValue::array();
    for (const std::string& g : e.groupIds) groups.push_back(g);
    own(key("groupIds"), std::move(groups), e.groupIds.empty());
    own(key("isDeleted"), e.isDeleted, !e.isDeleted);
    own(key("locked"), e.locked, !e.locked);
    const bool linear = is_linear_kind(e.kind);
    const bool known = e.kind != ElementKind::other;
    if (!e.rounded) {
        own(key("roundness"), nullptr, true);
    } else if (auto it = o.find("roundness"); it == o.end() || it->second.is_null()) {
        o["roundness"] = JsonObject{{"type", JsonValue(std::uint64_t{linear ? 2u : 3u})}};
    }
    absent("version", std::uint64_t{1});
    absent("versionNonce", (static_cast<std::uint64_t>(e.seed) * 2654435761ull) % 4294967296ull);
    absent("boundElements", nullptr);
    absent("updated", std::uint64_t{0});
    absent("link", nullptr);
    absent("frameId", nullptr);
    if (linear || (known && had_member(e, key("points")))) {
        JsonValue points = JsonValue::array();
        for (const DrawingPoint& p : e.points) points.push_back(JsonValue::array({rounded(p.x), rounded(p.y)}));
        own(key("points"), std::move(points), e.points.empty());
    }
    const bool arrow = e.kind == ElementKind::arrow || e.kind == ElementKind::line;
    if (arrow || (known && had_member(e, key("startArrowhead"))))
        own(key("startArrowhead"), optional_json(e.startArrowhead), !e.startArrowhead);
    if (arrow || (known && had_member(e, key("endArrowhead"))))
        own(key("endArrowhead"), optional_json(e.endArrowhead), !e.endArrowhead);
    if (arrow) {
        absent("startBinding", nullptr);
        absent("endBinding", nullptr);
        absent("lastCommittedPoint", nullptr);
    }
    if (e.kind == ElementKind::freedraw) {
        absent("pressures", JsonValue::array());
        absent("simulatePressure", true);
    }
    const bool text = e.kind == ElementKind::text;
    if (text || (known && had_member(e, key("text")))) own(key("text"), e.text, e.text.empty());
    if (text) absent("originalText", e.text);
    if (text || (known && had_member(e, key("fontSize"))))
        own(key("fontSize"), number_of(e, 8, e.fontSize), e.fontSize == fresh.fontSize);
    if (text || (known && had_member(e, key("fontFamily"))))
        own(key("fontFamily"), static_cast<std::uint64_t>(e.fontFamily), e.fontFamily == fresh.fontFamily);
    if (text || (known && had_member(e, key("textAlign")))) own(key("textAlign"), e.textAlign, e.textAlign == fresh.textAlign);
    if (text) absent("verticalAlign", "top");
    // Any kind may sit in a container (the file says so); a text always says whether it does.
    if (text || (known && (e.containerId || had_member(e, key("containerId")))))
        own(key("containerId"), optional_json(e.containerId), !e.containerId);
    if (text) {
        absent("lineHeight", 1.25);
        absent("autoResize", true);
    }
    return o;
}

namespace {

// The drawing's tree, but for the `points` arrays of the elements: a point is read as
// read_element reads it (an array whose first two items are finite numbers within float's
// range; anything else is skipped) straight into the element's list, so that a stroke of
// millions of points costs 8 bytes a point instead of a tree node each. The tree keeps an
// empty array in their place.
class DrawingTreeBuilder : public JsonTreeBuilder<DrawingTreeBuilder> {
    using Base = JsonTreeBuilder<DrawingTreeBuilder>;
    friend class ReplacedDrawingReader;

public:
    // Points read for the element at each index of the top-level "elements" array.
    std::unordered_map<std::size_t, std::vector<DrawingPoint>> points;

    bool key(string_t& k) {
        if (capturing_) return true;
        const std::size_t open = stack_.size();
        if (open == 1 && k == "elements") {
            elements_key_ = true;
            points.clear();  // a repeated key replaces the earlier array
        } else if (open == 1) {
            elements_key_ = false;
        }
        points_key_ = open == 3 && in_elements_ && k == "points";
        return Base::key(k);
    }

    bool start_array(std::size_t n) {
        if (capturing_) return nested_start();
        const std::size_t open = stack_.size();
        if (points_key_ && open == 3) {
            points_key_ = false;
            if (!within_depth(open)) return false;
            capturing_ = true;
            depth_ = 0;
            list_ = &points[element_];
            list_->clear();
            return place(JsonValue::array());
        }
        points_key_ = false;
        if (open == 1 && elements_key_) {
            elements_key_ = false;
            if (!Base::start_array(n)) return false;
            in_elements_ = true;
            elements_ = stack_.back();
            return true;
        }
        return Base::start_array(n);
    }

    bool start_object(std::size_t n) {
        if (capturing_) return nested_start();
        points_key_ = false;
        if (stack_.size() == 2 && in_elements_ && stack_.back() == elements_) element_ = elements_->size();
        return Base::start_object(n);
    }

    bool end_array() {
        if (capturing_) {
            if (depth_ == 0) {
                capturing_ = false;
                return true;
            }
            if (depth_ == 1 && point_ok_ && items_ >= 2) list_->push_back({x_, y_});
            --depth_;
            return true;
        }
        if (!stack_.empty() && stack_.back() == elements_) in_elements_ = false;
        return Base::end_array();
    }
    bool end_object() {
        if (capturing_) {
            --depth_;
            return true;
        }
        return Base::end_object();
    }

    bool null() { return capturing_ ? item(std::nullopt) : Base::null(); }
    bool boolean(bool v) { return capturing_ ? item(std::nullopt) : Base::boolean(v); }
    bool string(string_t& v) { return capturing_ ? item(std::nullopt) : Base::string(v); }
    bool number_integer(number_integer_t v) {
        return capturing_ ? item(static_cast<double>(v)) : Base::number_integer(v);
    }
    bool number_unsigned(number_unsigned_t v) {
        return capturing_ ? item(static_cast<double>(v)) : Base::number_unsigned(v);
    }
    bool number_float(number_float_t v, const string_t& text) {
        return capturing_ ? item(v) : Base::number_float(v, text);
    }

private:
    // An array or object inside the points array: a point when it's an array right inside it,
    // else an item of one (or something skipped).
    bool nested_start() {
        if (!within_depth(stack_.size() + 1 + depth_)) return false;
        if (depth_ == 0) {
            items_ = 0;
            point_ok_ = true;
        } else if (depth_ == 1) {
            item(std::nullopt);
        }
        ++depth_;
        return true;
    }

    // A value at depth 1 is an item of a point: the first two are its coordinates.
    bool item(std::optional<double> number) {
        if (depth_ != 1) return true;
        if (items_ < 2) {
            const bool finite = number && std::isfinite(*number) && std::fabs(*number) <= static_cast<double>(FLT_MAX);
            if (!finite) point_ok_ = false;
            (items_ == 0 ? x_ : y_) = finite ? static_cast<float>(*number) : 0.0f;
        }
        ++items_;
        return true;
    }

    bool elements_key_ = false;  // the root's key just read is "elements"
    bool in_elements_ = false;   // inside the top-level elements array
    JsonValue* elements_ = nullptr;
    std::size_t element_ = 0;  // index of the element object being read
    bool points_key_ = false;  // the element's key just read is "points"
    bool capturing_ = false;
    std::size_t depth_ = 0;  // containers open inside the points array
    std::vector<DrawingPoint>* list_ = nullptr;
    std::size_t items_ = 0;
    bool point_ok_ = true;
    float x_ = 0, y_ = 0;
};

// All but the elements: the app state (and the background it names) and the other members.
void keep_members(JsonObject top, Drawing& out) {
    top.erase("elements");
    if (auto it = top.find("appState"); it != top.end()) {
        if (it->second.is_object()) {
            out.appState = std::move(it->second.get_ref<JsonObject&>());
            if (const JsonValue* bg = member(out.appState, "viewBackgroundColor"); bg && bg->is_string())
                out.viewBackgroundColor = bg->get<std::string>();
        }
        top.erase(it);
    }
    out.extra = std::move(top);
}

// The drawing a file's top object holds. `points`, when given, are the elements' points read
// beside the tree; none when an element of another program's kind has some, whose points are
// kept as written only in the tree.
std::optional<DrawingRead> drawing_of(JsonObject top,
                                      std::unordered_map<std::size_t, std::vector<DrawingPoint>>* points) {
    DrawingRead out;
    if (auto it = top.find("elements"); it != top.end()) {
        if (it->second.is_array()) {
            std::size_t index = 0;
            for (const JsonValue& item : it->second) {
                std::optional<DrawingElement> e = read_element(item);
                std::vector<DrawingPoint>* read = nullptr;
                if (points)
                    if (auto found = points->find(index); found != points->end()) read = &found->second;
                ++index;
                if (e && read) {
                    if (e->kind == ElementKind::other) return std::nullopt;
                    e->points = std::move(*read);
                }
                if (e) out.drawing.elements.push_back(std::move(*e));
                else ++out.dropped;
            }
        }
        top.erase(it);
    }
    repair_ids(out.drawing.elements);
    keep_members(std::move(top), out.drawing);
    return out;
}

}  // namespace

Result<DrawingRead> read_drawing(std::string_view text) {
    {
        DrawingTreeBuilder builder;
        if (!run_json_sax(text, builder, builder.error))
            return make_error("this isn't an Excalidraw drawing: " + builder.error);
        if (!builder.root.is_object()) return make_error("this isn't an Excalidraw drawing");
        if (std::optional<DrawingRead> read =
                drawing_of(std::move(builder.root.get_ref<JsonObject&>()), &builder.points))
            return std::move(*read);
    }
    Result<JsonValue> parsed = read_json(text);
    if (!parsed) return make_error("this isn't an Excalidraw drawing: " + parsed.error());
    return std::move(*drawing_of(std::move(parsed->get_ref<JsonObject&>()), nullptr));
}

Result<DrawingRead> read_drawing_or_empty(std::string_view text) {
    if (is_blank_text(text)) return DrawingRead{};
    return read_drawing(text);
}

namespace {

// The tree of a drawing whose elements are being replaced, without its elements: each is read
// as read_drawing reads it and compared with the replacing one at its place, then taken out
// of the tree. From the first that differs on, the rest are only checked for a text "type"
// (the ones without count as dropped), and no tree is built for them.
class ReplacedDrawingReader : public DrawingTreeBuilder {
    using Base = DrawingTreeBuilder;

public:
    explicit ReplacedDrawingReader(const std::vector<DrawingElement>& replacing) : replacing_(replacing) {}

    std::size_t dropped = 0;
    bool differs = false;
    // An element of another program's kind had points, which only a whole tree keeps: the
    // comparison is left to read_drawing.
    bool undecided = false;

    // The elements read so far are the first of the replacing ones, and all of them.
    bool same() const { return !differs && compared_ == replacing_.size(); }

    bool key(string_t& k) {
        if (skip_depth_ > 0) {
            type_key_ = skip_depth_ == 1 && k == "type";
            return true;
        }
        if (stack_.size() == 1 && k == "elements") {  // a repeated key replaces the earlier array
            dropped = 0;
            differs = false;
            undecided = false;
            compared_ = 0;
            used_.clear();
        }
        return Base::key(k);
    }

    bool start_object(std::size_t n) { return starting(true) ? skip_start() : settle(Base::start_object(n)); }
    bool start_array(std::size_t n) { return starting(false) ? skip_start() : settle(Base::start_array(n)); }
    bool end_object() { return skip_depth_ > 0 ? skip_end() : settle(Base::end_object()); }
    bool end_array() { return skip_depth_ > 0 ? skip_end() : settle(Base::end_array()); }

    bool null() { return starting(false) ? skip_value(false) : settle(Base::null()); }
    bool boolean(bool v) { return starting(false) ? skip_value(false) : settle(Base::boolean(v)); }
    bool string(string_t& v) { return starting(false) ? skip_value(true) : settle(Base::string(v)); }
    bool number_integer(number_integer_t v) {
        return starting(false) ? skip_value(false) : settle(Base::number_integer(v));
    }
    bool number_unsigned(number_unsigned_t v) {
        return starting(false) ? skip_value(false) : settle(Base::number_unsigned(v));
    }
    bool number_float(number_float_t v, const string_t& text) {
        return starting(false) ? skip_value(false) : settle(Base::number_float(v, text));
    }

private:
    // At the elements array itself: an item starts there.
    bool at_elements() const { return in_elements_ && !capturing_ && stack_.size() == 2 && stack_.back() == elements_; }

    // The value starting now is skipped: inside a skipped item, or an item once one differs.
    bool starting(bool object) {
        if (skip_depth_ > 0) return true;
        if (!differs || !at_elements()) return false;
        item_object_ = object;
        type_string_ = false;
        return true;
    }

    bool skip_start() {
        // As many containers open as the tree would have: the root, the elements, these.
        if (!within_depth(2 + skip_depth_)) return false;
        if (skip_depth_ > 0) member_value(false);
        ++skip_depth_;
        return true;
    }
    bool skip_end() {
        if (--skip_depth_ == 0 && !(item_object_ && type_string_)) ++dropped;
        return true;
    }
    bool skip_value(bool text) {
        if (skip_depth_ == 0) ++dropped;  // an item that is no array or object
        else member_value(text);
        return true;
    }
    // A value in a skipped item: its "type" when the key was read right before it.
    void member_value(bool text) {
        if (skip_depth_ == 1 && type_key_) type_string_ = text;
        type_key_ = false;
    }

    // After the tree took a value: an item of the elements array that is whole is read,
    // compared and taken out.
    bool settle(bool ok) {
        if (!ok || !at_elements()) return ok;
        auto& items = *elements_->get_ptr<JsonValue::array_t*>();
        if (items.empty()) return true;
        std::optional<DrawingElement> e = read_element(items.back());
        if (auto found = points.find(element_); found != points.end()) {
            if (e && e->kind == ElementKind::other) {
                undecided = true;
                differs = true;
            } else if (e) {
                e->points = std::move(found->second);
            }
            points.erase(found);
        }
        items.clear();
        if (!e) {
            ++dropped;
        } else if (!differs) {
            repair_id(*e, compared_, used_);
            differs = compared_ >= replacing_.size() || !(*e == replacing_[compared_]);
            ++compared_;
        }
        return true;
    }

    const std::vector<DrawingElement>& replacing_;
    std::size_t compared_ = 0;  // elements read and found equal (the last perhaps not)
    std::unordered_set<std::string> used_;
    std::size_t skip_depth_ = 0;  // containers open in the item being skipped
    bool item_object_ = false;
    bool type_key_ = false;
    bool type_string_ = false;
};

}  // namespace

Result<DrawingReplaced> read_drawing_replaced(std::string_view text, const std::vector<DrawingElement>& replacing) {
    if (is_blank_text(text)) return DrawingReplaced{Drawing{}, 0, replacing.empty()};
    ReplacedDrawingReader reader(replacing);
    if (!run_json_sax(text, reader, reader.error)) return make_error("this isn't an Excalidraw drawing: " + reader.error);
    if (!reader.root.is_object()) return make_error("this isn't an Excalidraw drawing");
    DrawingReplaced out;
    if (reader.undecided) {
        Result<DrawingRead> read = read_drawing(text);
        if (!read) return std::move(read).take_error();
        out.same = read->drawing.elements == replacing;
        out.dropped = read->dropped;
        read->drawing.elements.clear();
        out.drawing = std::move(read->drawing);
        return out;
    }
    out.same = reader.same();
    out.dropped = reader.dropped;
    keep_members(std::move(reader.root.get_ref<JsonObject&>()), out.drawing);
    return out;
}

namespace {

// The members of an object being written, gathered without building it: each a value of the
// record's (a small value, a text, an element's points or a drawing's elements) or one kept
// in its `extra`, in key order as the object would hold them. The text is what the indented
// form of the object write_element builds gives, written straight from the record.
struct Points {
    const std::vector<DrawingPoint>* points;
};
struct Elements {
    const std::vector<DrawingElement>* elements;
};
struct Texts {
    const std::vector<std::string>* texts;
};
using MemberValue = std::variant<JsonValue, std::string_view, const JsonValue*, Points, Elements, Texts>;

// The drawing's elements as an array whose line starts at `level`.
void append_elements(std::string& out, const std::vector<DrawingElement>& elements, std::size_t level);

class Members {
public:
    explicit Members(const JsonObject& extra) : extra_(&extra) {}

    // Empties the list for another object's members.
    void restart(const JsonObject& extra) {
        extra_ = &extra;
        set_.fill(false);
    }

    // A member the record owns: it replaces a kept one of the same key.
    void set(std::size_t at, MemberValue value) {
        values_[at] = std::move(value);
        set_[at] = true;
    }
    // A member written only when `extra` holds none.
    void set_absent(std::size_t at, MemberValue value) {
        if (extra_->find(kWrittenKeys[at]) == extra_->end()) set(at, std::move(value));
    }

    void append(std::string& out, std::size_t level) {
        bool first = true;
        const auto start = [&] {
            out += first ? "{" : ",";
            first = false;
            new_line(out, level + 1);
        };
        std::size_t own = 0;
        const auto own_member = [&] {
            start();
            out.push_back('"');
            out += kWrittenKeys[own];  // letters only: nothing to escape
            out += "\": ";
            append_value(out, values_[own], level + 1);
        };
        const auto next_own = [&] {
            while (own < kWrittenKeyCount && !set_[own]) ++own;
        };
        next_own();
        for (const auto& [name, value] : *extra_) {
            for (; own < kWrittenKeyCount && kWrittenKeys[own] < std::string_view(name); ++own, next_own()) own_member();
            if (own < kWrittenKeyCount && kWrittenKeys[own] == std::string_view(name)) continue;  // replaced
            start();
            append_json_string(out, name);
            out += ": ";
            append_json_indented(out, value, level + 1);
        }
        for (; own < kWrittenKeyCount; ++own, next_own()) own_member();
        if (first) {
            out += "{}";
            return;
        }
        new_line(out, level);
        out.push_back('}');
    }

    static void new_line(std::string& out, std::size_t level) {
        out.push_back('\n');
        out.append(level * 2, ' ');
    }

private:

    static void append_value(std::string& out, const MemberValue& value, std::size_t level) {
        if (const auto* v = std::get_if<JsonValue>(&value)) {
            append_json_indented(out, *v, level);
        } else if (const auto* text = std::get_if<std::string_view>(&value)) {
            append_json_string(out, *text);
        } else if (const auto* kept = std::get_if<const JsonValue*>(&value)) {
            append_json_indented(out, **kept, level);
        } else if (const auto* list = std::get_if<Elements>(&value)) {
            append_elements(out, *list->elements, level);
        } else if (const auto* texts = std::get_if<Texts>(&value)) {
            if (texts->texts->empty()) {
                out += "[]";
                return;
            }
            out.push_back('[');
            for (std::size_t i = 0; i < texts->texts->size(); ++i) {
                if (i) out.push_back(',');
                new_line(out, level + 1);
                append_json_string(out, (*texts->texts)[i]);
            }
            new_line(out, level);
            out.push_back(']');
        } else {
            const std::vector<DrawingPoint>& points = *std::get<Points>(value).points;
            if (points.empty()) {
                out += "[]";
                return;
            }
            out.push_back('[');
            for (std::size_t i = 0; i < points.size(); ++i) {
                if (i) out.push_back(',');
                new_line(out, level + 1);
                out.push_back('[');
                new_line(out, level + 2);
                append_json_compact(out, rounded(points[i].x));
                out.push_back(',');
                new_line(out, level + 2);
                append_json_compact(out, rounded(points[i].y));
                new_line(out, level + 1);
                out.push_back(']');
            }
            new_line(out, level);
            out.push_back(']');
        }
    }

    const JsonObject* extra_;
    std::array<MemberValue, kWrittenKeyCount> values_;
    std::array<bool, kWrittenKeyCount> set_{};
};

// write_element's object, written at `level` without being built.
void append_element(std::string& out, const DrawingElement& e, std::size_t level, Members& m) {
    m.restart(e.extra);
    static const DrawingElement fresh;
    const bool made_here = !e.read_form.form;
    const auto text_or_null = [](const std::optional<std::string>& text) -> MemberValue {
        if (text) return std::string_view(*text);
        return JsonValue(nullptr);
    };
    const auto own = [&](std::size_t at, MemberValue value, bool is_default) {
        if (!left_out(e, at, is_default)) m.set(at, std::move(value));
    };
    const auto absent = [&](std::size_t at, MemberValue value) {
        if (made_here || had_member(e, at)) m.set_absent(at, std::move(value));
    };
    own(key("id"), std::string_view(e.id), false);
    own(key("type"), e.type_word(), false);
    own(key("x"), number_of(e, 0, e.x), e.x == fresh.x);
    own(key("y"), number_of(e, 1, e.y), e.y == fresh.y);
    own(key("width"), number_of(e, 2, e.width), e.width == fresh.width);
    own(key("height"), number_of(e, 3, e.height), e.height == fresh.height);
    own(key("angle"), number_of(e, 4, e.angle), e.angle == fresh.angle);
    own(key("strokeColor"), std::string_view(e.strokeColor), e.strokeColor == fresh.strokeColor);
    own(key("backgroundColor"), std::string_view(e.backgroundColor), e.backgroundColor == fresh.backgroundColor);
    own(key("fillStyle"), std::string_view(e.fillStyle), e.fillStyle == fresh.fillStyle);
    own(key("strokeWidth"), number_of(e, 5, e.strokeWidth), e.strokeWidth == fresh.strokeWidth);
    own(key("strokeStyle"), std::string_view(e.strokeStyle), e.strokeStyle == fresh.strokeStyle);
    own(key("roughness"), number_of(e, 6, e.roughness), e.roughness == fresh.roughness);
    own(key("opacity"), number_of(e, 7, e.opacity), e.opacity == fresh.opacity);
    own(key("seed"), JsonValue(static_cast<std::uint64_t>(e.seed)), e.seed == fresh.seed);
    own(key("groupIds"), Texts{&e.groupIds}, e.groupIds.empty());
    own(key("isDeleted"), JsonValue(e.isDeleted), !e.isDeleted);
    own(key("locked"), JsonValue(e.locked), !e.locked);
    const bool linear = is_linear_kind(e.kind);
    const bool known = e.kind != ElementKind::other;
    if (!e.rounded) {
        own(key("roundness"), JsonValue(nullptr), true);
    } else if (auto it = e.extra.find("roundness"); it == e.extra.end() || it->second.is_null()) {
        m.set(key("roundness"), JsonValue(JsonObject{{"type", JsonValue(std::uint64_t{linear ? 2u : 3u})}}));
    }
    absent(key("version"), JsonValue(std::uint64_t{1}));
    absent(key("versionNonce"), JsonValue((static_cast<std::uint64_t>(e.seed) * 2654435761ull) % 4294967296ull));
    absent(key("boundElements"), JsonValue(nullptr));
    absent(key("updated"), JsonValue(std::uint64_t{0}));
    absent(key("link"), JsonValue(nullptr));
    absent(key("frameId"), JsonValue(nullptr));
    if (linear || (known && had_member(e, key("points")))) own(key("points"), Points{&e.points}, e.points.empty());
    const bool arrow = e.kind == ElementKind::arrow || e.kind == ElementKind::line;
    if (arrow || (known && had_member(e, key("startArrowhead"))))
        own(key("startArrowhead"), text_or_null(e.startArrowhead), !e.startArrowhead);
    if (arrow || (known && had_member(e, key("endArrowhead"))))
        own(key("endArrowhead"), text_or_null(e.endArrowhead), !e.endArrowhead);
    if (arrow) {
        absent(key("startBinding"), JsonValue(nullptr));
        absent(key("endBinding"), JsonValue(nullptr));
        absent(key("lastCommittedPoint"), JsonValue(nullptr));
    }
    if (e.kind == ElementKind::freedraw) {
        absent(key("pressures"), JsonValue::array());
        absent(key("simulatePressure"), JsonValue(true));
    }
    const bool text = e.kind == ElementKind::text;
    if (text || (known && had_member(e, key("text")))) own(key("text"), std::string_view(e.text), e.text.empty());
    if (text) absent(key("originalText"), std::string_view(e.text));
    if (text || (known && had_member(e, key("fontSize"))))
        own(key("fontSize"), number_of(e, 8, e.fontSize), e.fontSize == fresh.fontSize);
    if (text || (known && had_member(e, key("fontFamily"))))
        own(key("fontFamily"), JsonValue(static_cast<std::uint64_t>(e.fontFamily)), e.fontFamily == fresh.fontFamily);
    if (text || (known && had_member(e, key("textAlign"))))
        own(key("textAlign"), std::string_view(e.textAlign), e.textAlign == fresh.textAlign);
    if (text) absent(key("verticalAlign"), std::string_view("top"));
    // Any kind may sit in a container (the file says so); a text always says whether it does.
    if (text || (known && (e.containerId || had_member(e, key("containerId")))))
        own(key("containerId"), text_or_null(e.containerId), !e.containerId);
    if (text) {
        absent(key("lineHeight"), JsonValue(1.25));
        absent(key("autoResize"), JsonValue(true));
    }
    m.append(out, level);
}

void append_elements(std::string& out, const std::vector<DrawingElement>& elements, std::size_t level) {
    if (elements.empty()) {
        out += "[]";
        return;
    }
    out.push_back('[');
    Members members(elements.front().extra);  // one list for every element, emptied for each
    for (std::size_t i = 0; i < elements.size(); ++i) {
        if (i) out.push_back(',');
        Members::new_line(out, level + 1);
        append_element(out, elements[i], level + 1, members);
    }
    Members::new_line(out, level);
    out.push_back(']');
}

}  // namespace

std::string write_drawing(const Drawing& drawing) {
    JsonObject app_state = drawing.appState;
    if (drawing.viewBackgroundColor) app_state["viewBackgroundColor"] = *drawing.viewBackgroundColor;
    add_absent(app_state, "gridSize", nullptr);
    Members top(drawing.extra);
    top.set(key("type"), std::string_view("excalidraw"));
    top.set_absent(key("version"), JsonValue(std::uint64_t{2}));
    top.set_absent(key("source"), kDrawingSource);
    top.set(key("elements"), Elements{&drawing.elements});
    top.set(key("appState"), JsonValue(std::move(app_state)));
    top.set_absent(key("files"), JsonValue(JsonObject{}));
    std::string out;
    out.reserve(drawing.elements.size() * 704 + 256);  // a plain shape takes about 650
    top.append(out, 0);
    out.push_back('\n');
    return out;
}

std::string drawing_too_large_text(std::string_view name, std::uint64_t bytes) {
    const std::uint64_t mb = (bytes + (1 << 20) - 1) >> 20;
    return std::string(name) + " is " + std::to_string(mb) + " MB: drawings open up to " +
           std::to_string(kDrawingFileLimit >> 20) + " MB, since one takes many times its size in memory";
}

}  // namespace tavrik

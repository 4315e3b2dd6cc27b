#include "ui/views/view_parts/view_part.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "shared/ascii_trim.h"
#include "shared/number.h"
#include "shared/overloaded.h"

namespace tavrik {
namespace {


const PlainData* part_field(const ValueMap& object, std::string_view name) {
    auto it = object.find(name);
    return it == object.end() ? nullptr : &it->second;
}

std::optional<std::string> optional_text(const ValueMap& object, std::string_view name) {
    const PlainData* value = part_field(object, name);
    return value ? value_text(*value) : std::nullopt;
}

std::string text_or(const ValueMap& object, std::string_view name, std::string_view fallback) {
    auto text = optional_text(object, name);
    return text ? std::move(*text) : std::string(fallback);
}

bool bool_or(const ValueMap& object, std::string_view name, bool fallback) {
    const PlainData* value = part_field(object, name);
    const bool* b = value ? value->as_bool() : nullptr;
    return b ? *b : fallback;
}

std::optional<double> number_field(const ValueMap& object, std::string_view name) {
    const PlainData* value = part_field(object, name);
    if (value == nullptr || !value->is_number()) return std::nullopt;
    return value_number(*value);
}

std::optional<double> finite_field(const ValueMap& object, std::string_view name) {
    auto n = number_field(object, name);
    if (n && !std::isfinite(*n)) return std::nullopt;
    return n;
}

// Clamps with NaN going to the low end.
double clamp_to(double x, double low, double high) {
    if (std::isnan(x)) return low;
    return std::clamp(x, low, high);
}

std::vector<std::string> text_list(const ValueMap& object, std::string_view name) {
    std::vector<std::string> out;
    const PlainData* value = part_field(object, name);
    const ValueList* list = value ? value->as_list() : nullptr;
    if (list == nullptr) return out;
    for (const PlainData& element : *list)
        if (auto text = value_text(element)) out.push_back(std::move(*text));
    return out;
}

std::vector<ViewPart> child_parts(const ValueMap& object, std::string_view name, int depth, std::size_t& counter) {
    std::vector<ViewPart> out;
    const PlainData* value = part_field(object, name);
    const ValueList* list = value ? value->as_list() : nullptr;
    if (list == nullptr) return out;
    out.reserve(list->size());
    for (const PlainData& element : *list) out.push_back(parse_view_part(element, depth + 1, counter));
    return out;
}

std::vector<ActionItem> actions(const ValueMap& object) {
    std::vector<ActionItem> out;
    const PlainData* value = part_field(object, "actions");
    const ValueList* list = value ? value->as_list() : nullptr;
    if (list == nullptr) return out;
    for (const PlainData& element : *list) {
        if (out.size() == 4) break;
        if (auto item = parse_action_item(element)) out.push_back(std::move(*item));
    }
    return out;
}

std::vector<double> finite_values(const ValueList& list, std::size_t most) {
    std::vector<double> out;
    for (const PlainData& element : list) {
        if (out.size() == most) break;
        if (!element.is_number()) continue;
        double x = value_number(element);
        if (std::isfinite(x)) out.push_back(x);
    }
    return out;
}

std::vector<MetricItem> metric_items(const ValueList& list) {
    std::vector<MetricItem> out;
    for (const PlainData& element : list) {
        if (out.size() == 48) break;
        if (auto item = parse_metric_item(element)) out.push_back(std::move(*item));
    }
    return out;
}

const ValueList* list_field(const ValueMap& object, std::string_view name) {
    const PlainData* value = part_field(object, name);
    return value ? value->as_list() : nullptr;
}

Error needs(std::string_view kind, std::string_view what) {
    return make_error(fmt::format("a {} needs its {}", kind, what));
}

ViewPart error_part(std::string text) { return ViewPart{view_part::Error{std::move(text)}}; }

// Reads a required text into `out`; false when the field has none.
#define TAVRIK_REQUIRED_TEXT(out, object, name, kind)        \
    do {                                                     \
        auto required_ = text_field(object, name, kind);     \
        if (!required_) return std::move(required_).take_error(); \
        out = std::move(*required_);                         \
    } while (0)

Result<ViewPart> read_choice(std::string_view kind, const ValueMap& object) {
    view_part::Select choice;
    if (const ValueList* list = list_field(object, "options"))
        for (const PlainData& element : *list)
            if (auto option = parse_option_item(element)) choice.options.push_back(std::move(*option));
    if (choice.options.empty()) return needs(kind, "options");
    bool segmented = kind == "segmented";
    if (segmented && choice.options.size() > 5)
        return make_error("a segmented choice has at most 5 options; a select holds more");
    std::size_t selected = 0;
    if (const PlainData* value = part_field(object, "selected")) {
        if (value->is_number()) {
            double x = value_number(*value);
            if (x > 0 && !std::isnan(x))
                selected = x >= static_cast<double>(choice.options.size()) ? choice.options.size()
                                                                          : static_cast<std::size_t>(x);
        } else if (const std::string* text = value->as_text()) {
            auto by = [&](auto member) -> std::optional<std::size_t> {
                for (std::size_t i = 0; i < choice.options.size(); ++i)
                    if (choice.options[i].*member == *text) return i;
                return std::nullopt;
            };
            selected = by(&OptionItem::value).value_or(by(&OptionItem::label).value_or(0));
        }
    }
    choice.selected = std::min(selected, choice.options.size() - 1);
    choice.target = optional_text(object, "target");
    if (segmented) return ViewPart{view_part::Segmented{std::move(choice)}};
    return ViewPart{std::move(choice)};
}

Result<ViewPart> read_range(const ValueMap& object) {
    view_part::Range range;
    auto low = finite_field(object, "low");
    if (!low) return make_error("a range needs its low");
    auto high = finite_field(object, "high");
    if (!high) return make_error("a range needs its high");
    TAVRIK_REQUIRED_TEXT(range.label, object, "label", "range");
    range.low = std::min(*low, *high);
    range.high = std::max(*low, *high);
    range.icon = optional_text(object, "icon");
    range.hint = optional_text(object, "hint");
    auto min = finite_field(object, "min");
    auto max = finite_field(object, "max");
    range.min = min ? std::min(*min, range.low) : range.low;
    range.max = max ? std::max(*max, range.high) : range.high;
    range.mark = finite_field(object, "mark");
    range.unit = text_or(object, "unit", "");
    range.color = optional_text(object, "color");
    return ViewPart{std::move(range)};
}

}  // namespace

std::optional<std::string> value_text(const PlainData& value) {
    return std::visit(Overloaded{
                          [](bool b) -> std::optional<std::string> { return std::string(b ? "yes" : "no"); },
                          [](std::int64_t i) -> std::optional<std::string> { return std::to_string(i); },
                          [](double d) -> std::optional<std::string> {
                              if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 1e15)
                                  return std::to_string(static_cast<std::int64_t>(d));
                              return plain_decimal(d);
                          },
                          [](const std::string& s) -> std::optional<std::string> { return s; },
                          [](const ValueList&) -> std::optional<std::string> { return std::nullopt; },
                          [](const ValueMap&) -> std::optional<std::string> { return std::nullopt; },
                      },
                      value.data);
}

Result<std::string> text_field(const ValueMap& object, std::string_view name, std::string_view kind) {
    auto text = optional_text(object, name);
    if (!text) return needs(kind, name);
    return std::move(*text);
}

ViewPart parse_view_part(const PlainData& value, int depth, std::size_t& counter) {
    ++counter;
    if (counter > kMaxViewParts) return error_part(fmt::format("a view has at most {} parts", kMaxViewParts));
    if (depth > kMaxViewDepth) return error_part(fmt::format("a view nests at most {} deep", kMaxViewDepth));
    switch (value.kind()) {
        case ValueKind::Text: return ViewPart{view_part::Note{*value.as_text(), std::nullopt, std::nullopt}};
        case ValueKind::List: {
            view_part::Column column;
            column.items.reserve(value.as_list()->size());
            for (const PlainData& element : *value.as_list())
                column.items.push_back(parse_view_part(element, depth + 1, counter));
            return ViewPart{std::move(column)};
        }
        case ValueKind::Boolean: return error_part("true or false isn't part of a view");
        case ValueKind::Integer:
        case ValueKind::Float: return error_part("a number isn't part of a view");
        case ValueKind::Map: break;
    }
    const ValueMap& object = *value.as_map();
    const PlainData* kind = part_field(object, "kind");
    if (kind == nullptr || kind->as_text() == nullptr)
        return error_part("a part of a view needs its kind, like #{ kind: \"row\", \u2026 }");
    auto read = parse_view_kind(*kind->as_text(), object, depth, counter);
    ViewPart part = read ? std::move(*read) : error_part(read.error());
    auto enter = parse_enter(object);
    if (!enter) return error_part(enter.error());
    if (!*enter) return part;
    return ViewPart{view_part::Entering{std::make_unique<ViewPart>(std::move(part)), **enter}};
}

ViewPart parse_view(const PlainData& value) {
    std::size_t counter = 0;
    return parse_view_part(value, 0, counter);
}

Result<ViewPart> parse_view_kind(std::string_view kind, const ValueMap& object, int depth, std::size_t& counter) {
    if (kind == "column") return ViewPart{view_part::Column{child_parts(object, "items", depth, counter)}};
    if (kind == "columns") {
        const ValueList* items = list_field(object, "items");
        if (items == nullptr) return make_error("columns need their items: [part, part, \u2026]");
        view_part::Columns columns;
        columns.items = child_parts(object, "items", depth, counter);
        if (const ValueList* weights = list_field(object, "weights"))
            for (const PlainData& w : *weights)
                columns.weights.push_back(w.is_number() ? static_cast<float>(clamp_to(value_number(w), 0.1, 100.0))
                                                        : 1.0f);
        if (auto gap = number_field(object, "gap")) columns.gap = static_cast<float>(clamp_to(*gap, 0.0, 64.0));
        if (auto min = number_field(object, "min")) columns.min = static_cast<float>(clamp_to(*min, 40.0, 2000.0));
        if (auto max = number_field(object, "max")) columns.max = static_cast<float>(clamp_to(*max, 80.0, 8000.0));
        return ViewPart{std::move(columns)};
    }
    if (kind == "caption") {
        view_part::Caption caption;
        TAVRIK_REQUIRED_TEXT(caption.text, object, "text", kind);
        return ViewPart{std::move(caption)};
    }
    if (kind == "note") {
        view_part::Note note;
        TAVRIK_REQUIRED_TEXT(note.text, object, "text", kind);
        note.color = optional_text(object, "color");
        note.icon = optional_text(object, "icon");
        return ViewPart{std::move(note)};
    }
    if (kind == "header") {
        view_part::Header header;
        header.icon = text_or(object, "icon", "plugin");
        TAVRIK_REQUIRED_TEXT(header.title, object, "title", kind);
        header.subtitle = optional_text(object, "subtitle");
        header.tint = optional_text(object, "tint");
        return ViewPart{std::move(header)};
    }
    if (kind == "fact") {
        view_part::Fact fact;
        fact.icon = optional_text(object, "icon");
        TAVRIK_REQUIRED_TEXT(fact.name, object, "name", kind);
        fact.value = text_or(object, "value", "");
        return ViewPart{std::move(fact)};
    }
    if (kind == "stats") {
        const ValueList* items = list_field(object, "items");
        if (items == nullptr) return make_error("stats need their items: [[value, label], \u2026]");
        view_part::Stats stats;
        for (const PlainData& element : *items)
            if (auto item = parse_stat_item(element)) stats.items.push_back(std::move(*item));
        return ViewPart{std::move(stats)};
    }
    if (kind == "chips") return ViewPart{view_part::Chips{text_list(object, "chips"), optional_text(object, "target")}};
    if (kind == "row") {
        view_part::Row row;
        row.icon = text_or(object, "icon", "file");
        TAVRIK_REQUIRED_TEXT(row.text, object, "text", kind);
        row.hint = optional_text(object, "hint");
        row.target = optional_text(object, "target");
        row.command = optional_text(object, "command");
        row.faint = bool_or(object, "faint", false);
        row.color = optional_text(object, "color");
        row.actions = actions(object);
        return ViewPart{std::move(row)};
    }
    if (kind == "block") {
        view_part::Block block;
        block.icon = text_or(object, "icon", "file");
        TAVRIK_REQUIRED_TEXT(block.title, object, "title", kind);
        block.subtitle = optional_text(object, "subtitle");
        block.lines = text_list(object, "lines");
        block.target = optional_text(object, "target");
        return ViewPart{std::move(block)};
    }
    if (kind == "progress") {
        view_part::Progress progress;
        if (auto v = number_field(object, "value")) progress.value = clamp_to(*v, 0.0, 1.0);
        progress.color = optional_text(object, "color");
        return ViewPart{std::move(progress)};
    }
    if (kind == "button") {
        view_part::Button button;
        TAVRIK_REQUIRED_TEXT(button.label, object, "label", kind);
        button.icon = optional_text(object, "icon");
        button.target = optional_text(object, "target");
        button.command = optional_text(object, "command");
        button.tone = text_or(object, "tone", "plain");
        return ViewPart{std::move(button)};
    }
    if (kind == "empty") {
        view_part::Empty empty;
        empty.icon = text_or(object, "icon", "plugin");
        TAVRIK_REQUIRED_TEXT(empty.title, object, "title", kind);
        empty.body = optional_text(object, "body");
        empty.action = optional_text(object, "action");
        empty.target = optional_text(object, "target");
        return ViewPart{std::move(empty)};
    }
    if (kind == "divider") return ViewPart{view_part::Divider{}};
    if (kind == "space") {
        view_part::Space space;
        if (auto size = number_field(object, "size")) space.size = static_cast<float>(clamp_to(*size, 0.0, 64.0));
        return ViewPart{space};
    }
    if (kind == "switch") {
        view_part::Switch toggle;
        TAVRIK_REQUIRED_TEXT(toggle.label, object, "label", kind);
        toggle.hint = optional_text(object, "hint");
        toggle.icon = optional_text(object, "icon");
        toggle.on = bool_or(object, "on", false);
        toggle.target = optional_text(object, "target");
        return ViewPart{std::move(toggle)};
    }
    if (kind == "check") {
        view_part::Check check;
        TAVRIK_REQUIRED_TEXT(check.text, object, "text", kind);
        check.done = bool_or(object, "done", false);
        check.target = optional_text(object, "target");
        check.actions = actions(object);
        return ViewPart{std::move(check)};
    }
    if (kind == "input") {
        view_part::Input input;
        input.hint = text_or(object, "hint", "");
        input.target = optional_text(object, "target");
        input.secret = bool_or(object, "secret", false);
        const PlainData* suggest = part_field(object, "suggest");
        input.suggest = suggest && suggest->as_bool() && *suggest->as_bool() && !input.secret;
        return ViewPart{std::move(input)};
    }
    if (kind == "select" || kind == "segmented") return read_choice(kind, object);
    if (kind == "pill") {
        view_part::Pill pill;
        TAVRIK_REQUIRED_TEXT(pill.text, object, "text", kind);
        pill.tone = text_or(object, "tone", "plain");
        return ViewPart{std::move(pill)};
    }
    if (kind == "sparkline") {
        const ValueList* values = list_field(object, "values");
        if (values == nullptr) return make_error("a sparkline needs its values: [1, 2, 3, \u2026]");
        return ViewPart{view_part::Sparkline{finite_values(*values, 2000), text_or(object, "unit", "")}};
    }
    if (kind == "tiles" || kind == "metrics") {
        const ValueList* items = list_field(object, "items");
        if (items == nullptr)
            return make_error(fmt::format("{} need their items: [#{{ label, icon, value, detail }}, \u2026]", kind));
        if (kind == "tiles") return ViewPart{view_part::Tiles{metric_items(*items)}};
        return ViewPart{view_part::Metrics{metric_items(*items)}};
    }
    if (kind == "range") return read_range(object);
    if (kind == "fold") {
        view_part::Fold fold;
        TAVRIK_REQUIRED_TEXT(fold.title, object, "title", kind);
        fold.key = optional_text(object, "key");
        fold.icon = optional_text(object, "icon");
        fold.hint = optional_text(object, "hint");
        fold.color = optional_text(object, "color");
        fold.open = bool_or(object, "open", true);
        fold.actions = actions(object);
        fold.items = child_parts(object, "items", depth, counter);
        return ViewPart{std::move(fold)};
    }
    if (kind == "bars") {
        const ValueList* values = list_field(object, "values");
        if (values == nullptr) return make_error("bars need their values: [1, 2, 3, \u2026]");
        view_part::Bars bars;
        bars.values = finite_values(*values, 400);
        bars.labels = text_list(object, "labels");
        bars.unit = text_or(object, "unit", "");
        if (auto max = finite_field(object, "max"); max && *max > 0) bars.max = *max;
        bars.color = optional_text(object, "color");
        return ViewPart{std::move(bars)};
    }
    if (kind == "markdown") {
        view_part::Markdown markdown;
        TAVRIK_REQUIRED_TEXT(markdown.text, object, "text", kind);
        return ViewPart{std::move(markdown)};
    }
    if (kind == "code") {
        view_part::Code code;
        TAVRIK_REQUIRED_TEXT(code.text, object, "text", kind);
        if (code.text.size() > kMaxCodeBytes)
            return make_error(fmt::format("code in a view is at most {} KB", kMaxCodeBytes / 1024));
        if (auto language = optional_text(object, "language")) {
            std::string word(trim_ascii_space(*language));
            for (char& c : word)
                if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            if (!word.empty()) code.language = std::move(word);
        }
        code.numbers = bool_or(object, "numbers", true);
        return ViewPart{std::move(code)};
    }
    if (kind == "lanes") {
        view_part::Lanes lanes;
        if (const ValueList* list = list_field(object, "lanes"))
            for (std::size_t i = 0; i < list->size() && i < max_lanes; ++i) lanes.lanes.push_back(parse_lane((*list)[i]));
        lanes.adds = optional_text(object, "adds");
        lanes.target = optional_text(object, "target");
        return ViewPart{std::move(lanes)};
    }
    if (kind == "page") {
        view_part::Page page;
        page.icon = optional_text(object, "icon");
        TAVRIK_REQUIRED_TEXT(page.title, object, "title", kind);
        page.message = optional_text(object, "message");
        page.ready = bool_or(object, "ready", true);
        if (auto seconds = finite_field(object, "auto"); seconds && *seconds > 0)
            page.auto_seconds = static_cast<float>(std::clamp(*seconds, 1.0, 60.0));
        const PlainData* view = part_field(object, "view");
        page.view = std::make_unique<ViewPart>(view ? parse_view_part(*view, depth + 1, counter) : ViewPart{view_part::Column{}});
        return ViewPart{std::move(page)};
    }
    if (kind == "error") {
        const PlainData* text = part_field(object, "text");
        return ViewPart{view_part::Error{text ? value_text(*text).value_or("") : ""}};
    }
    return make_error(fmt::format("there's no part of a view called \u201c{}\u201d", kind));
}

std::optional<ActionItem> parse_action_item(const PlainData& value) {
    const ValueMap* object = value.as_map();
    if (object == nullptr) return std::nullopt;
    auto icon = optional_text(*object, "icon");
    auto target = optional_text(*object, "target");
    if (!icon || !target) return std::nullopt;
    return ActionItem{std::move(*icon), std::move(*target), optional_text(*object, "tip"),
                      bool_or(*object, "lit", false)};
}

std::optional<StatItem> parse_stat_item(const PlainData& value) {
    if (const ValueList* list = value.as_list()) {
        if (list->size() != 2) return std::nullopt;
        auto v = value_text((*list)[0]);
        auto label = value_text((*list)[1]);
        if (!v || !label) return std::nullopt;
        return StatItem{std::move(*v), std::move(*label)};
    }
    if (const ValueMap* object = value.as_map()) {
        auto v = optional_text(*object, "value");
        auto label = optional_text(*object, "label");
        if (!v || !label) return std::nullopt;
        return StatItem{std::move(*v), std::move(*label)};
    }
    return std::nullopt;
}

std::optional<OptionItem> parse_option_item(const PlainData& value) {
    const ValueMap* object = value.as_map();
    if (object == nullptr) {
        auto text = value_text(value);
        if (!text) return std::nullopt;
        return OptionItem{*text, *text, std::nullopt, std::nullopt, std::nullopt};
    }
    auto v = optional_text(*object, "value");
    auto label = optional_text(*object, "label");
    if (!v && !label) return std::nullopt;
    OptionItem option;
    option.label = label ? *label : *v;
    option.value = v ? *v : option.label;
    option.subline = optional_text(*object, "subline");
    option.detail = optional_text(*object, "detail");
    option.icon = optional_text(*object, "icon");
    return option;
}

std::optional<MetricItem> parse_metric_item(const PlainData& value) {
    const ValueMap* object = value.as_map();
    if (object == nullptr) return std::nullopt;
    auto v = optional_text(*object, "value");
    if (!v) return std::nullopt;
    return MetricItem{text_or(*object, "label", ""), std::move(*v), optional_text(*object, "icon"),
                      optional_text(*object, "detail"), optional_text(*object, "color")};
}

Lane parse_lane(const PlainData& value) {
    Lane lane;
    const ValueMap* object = value.as_map();
    if (object == nullptr) return lane;
    lane.title = text_or(*object, "title", "");
    if (const ValueList* cards = list_field(*object, "cards")) {
        for (std::size_t i = 0; i < cards->size() && i < max_lane_cards; ++i) {
            LaneCard card;
            if (const ValueMap* c = (*cards)[i].as_map()) {
                card.text = text_or(*c, "text", "");
                card.detail = optional_text(*c, "detail");
                card.done = bool_or(*c, "done", false);
            }
            lane.cards.push_back(std::move(card));
        }
    }
    return lane;
}

std::optional<ListItem> parse_list_item(const PlainData& value, std::size_t& counter) {
    if (const std::string* text = value.as_text()) return ListItem{*text, PlainData(*text), nullptr, {}, {}};
    const ValueMap* object = value.as_map();
    if (object == nullptr) return std::nullopt;
    const PlainData* view = part_field(*object, "view");
    auto text = optional_text(*object, "text");
    if (view == nullptr && !text) return std::nullopt;
    ListItem item;
    item.text = text.value_or("");
    if (view) item.view = std::make_shared<const ViewPart>(parse_view_part(*view, 1, counter));
    const PlainData* v = part_field(*object, "value");
    item.value = v ? *v : PlainData(item.text);
    item.detail = optional_text(*object, "detail");
    item.icon = optional_text(*object, "icon");
    return item;
}

std::vector<ListItem> parse_list_items(const PlainData& value) {
    std::vector<ListItem> out;
    const ValueList* list = value.as_list();
    if (list == nullptr) return out;
    std::size_t counter = 0;
    for (std::size_t i = 0; i < list->size() && i < kMaxViewListItems; ++i)
        if (auto item = parse_list_item((*list)[i], counter)) out.push_back(std::move(*item));
    return out;
}

bool is_empty_column(const ViewPart& part) {
    const view_part::Column* column = std::get_if<view_part::Column>(&part.data);
    return column != nullptr && column->items.empty();
}

}  // namespace tavrik

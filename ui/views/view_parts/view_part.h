#pragma once
// Plugin view descriptions: what a plugin's script hands over as plain data, read into a tree
// of parts the renderer draws. Reading never fails as a whole: a bad part becomes an error part
// with a sentence saying what is wrong, and the rest of the view reads as usual.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/value/value.h"
#include "shared/result.h"
#include "ui/views/lanes/lanes_board.h"
#include "ui/views/view_parts/enter_motion.h"

namespace tavrik {

inline constexpr std::size_t kMaxViewParts = 2000;
inline constexpr int kMaxViewDepth = 16;
inline constexpr std::size_t kMaxCodeBytes = 262144;
inline constexpr std::size_t kMaxViewListItems = 50;

struct ViewPart;

struct ActionItem {
    std::string icon;
    std::string target;
    std::optional<std::string> tip;
    bool lit = false;
};

struct StatItem {
    std::string value;
    std::string label;
};

struct OptionItem {
    std::string value;
    std::string label;
    std::optional<std::string> subline, detail, icon;
};

struct MetricItem {
    std::string label;
    std::string value;
    std::optional<std::string> icon, detail, color;
};

// One entry of a list a script hands to the host (suggestions, pickers).
struct ListItem {
    std::string text;
    PlainData value;
    std::shared_ptr<const ViewPart> view;
    std::optional<std::string> detail;
    std::optional<std::string> icon;
};

namespace view_part {
struct Column {
    std::vector<ViewPart> items;
};
struct Columns {
    std::vector<ViewPart> items;
    std::vector<float> weights;  // one per item, or none
    float gap = 12.0f;
    float min = 160.0f;
    std::optional<float> max;
};
struct Caption {
    std::string text;
};
struct Note {
    std::string text;
    std::optional<std::string> color, icon;
};
struct Header {
    std::string icon = "plugin";
    std::string title;
    std::optional<std::string> subtitle, tint;
};
struct Fact {
    std::optional<std::string> icon;
    std::string name;
    std::string value;
};
struct Stats {
    std::vector<StatItem> items;
};
struct Chips {
    std::vector<std::string> chips;
    std::optional<std::string> target;
};
struct Row {
    std::string icon = "file";
    std::string text;
    std::optional<std::string> hint, target, command;
    bool faint = false;
    std::optional<std::string> color;
    std::vector<ActionItem> actions;
};
struct Block {
    std::string icon = "file";
    std::string title;
    std::optional<std::string> subtitle;
    std::vector<std::string> lines;
    std::optional<std::string> target;
};
struct Progress {
    double value = 0.0;
    std::optional<std::string> color;
};
struct Button {
    std::string label;
    std::optional<std::string> icon, target, command;
    std::string tone = "plain";
};
struct Empty {
    std::string icon = "plugin";
    std::string title;
    std::optional<std::string> body, action, target;
};
struct Divider {};
struct Space {
    float size = 8.0f;
};
struct Switch {
    std::string label;
    std::optional<std::string> hint, icon;
    bool on = false;
    std::optional<std::string> target;
};
struct Check {
    std::string text;
    bool done = false;
    std::optional<std::string> target;
    std::vector<ActionItem> actions;
};
struct Input {
    std::string hint;
    std::optional<std::string> target;
    bool suggest = false;
    bool secret = false;
};
struct Select {
    std::vector<OptionItem> options;
    std::size_t selected = 0;
    std::optional<std::string> target;
};
struct Segmented : Select {};
struct Pill {
    std::string text;
    std::string tone = "plain";
};
struct Sparkline {
    std::vector<double> values;
    std::string unit;
};
struct Tiles {
    std::vector<MetricItem> items;
};
struct Range {
    double low = 0.0, high = 0.0;
    std::string label;
    std::optional<std::string> icon, hint;
    double min = 0.0, max = 0.0;
    std::optional<double> mark;
    std::string unit;
    std::optional<std::string> color;
};
struct Fold {
    std::string title;
    std::optional<std::string> key, icon, hint, color;
    bool open = true;
    std::vector<ActionItem> actions;
    std::vector<ViewPart> items;
};
struct Bars {
    std::vector<double> values;
    std::vector<std::string> labels;
    std::string unit;
    std::optional<double> max;
    std::optional<std::string> color;
};
struct Metrics {
    std::vector<MetricItem> items;
};
struct Markdown {
    std::string text;
};
struct Code {
    std::string text;
    std::optional<std::string> language;
    bool numbers = true;
};
struct Lanes {
    std::vector<Lane> lanes;
    std::optional<std::string> adds, target;
};
struct Page {
    std::optional<std::string> icon;
    std::string title;
    std::optional<std::string> message;
    bool ready = true;
    std::optional<float> auto_seconds;
    std::unique_ptr<ViewPart> view;  // never null once read
};
struct Entering {
    std::unique_ptr<ViewPart> inner;  // never null
    EnterMotion motion;
};
struct Error {
    std::string text;
};
}  // namespace view_part

using ViewPartData =
    std::variant<view_part::Column, view_part::Columns, view_part::Caption, view_part::Note, view_part::Header,
                 view_part::Fact, view_part::Stats, view_part::Chips, view_part::Row, view_part::Block,
                 view_part::Progress, view_part::Button, view_part::Empty, view_part::Divider, view_part::Space,
                 view_part::Switch, view_part::Check, view_part::Input, view_part::Select, view_part::Segmented,
                 view_part::Pill, view_part::Sparkline, view_part::Tiles, view_part::Range, view_part::Fold,
                 view_part::Bars, view_part::Metrics, view_part::Markdown, view_part::Code, view_part::Lanes,
                 view_part::Page, view_part::Entering, view_part::Error>;

struct ViewPart {
    ViewPartData data;
};

// A text shown in a view from any value: texts as they are, integers in decimal, booleans as
// "yes" and "no", floats as their shortest decimal without an exponent; lists and maps none.
std::optional<std::string> value_text(const PlainData& value);

// Reads one value as a part at `depth`; `counter` counts every part of one description.
ViewPart parse_view_part(const PlainData& value, int depth, std::size_t& counter);
// Reads a whole description: depth 0, a fresh counter.
ViewPart parse_view(const PlainData& value);
// The fields of one named kind, or the sentence saying what is wrong.
Result<ViewPart> parse_view_kind(std::string_view kind, const ValueMap& object, int depth, std::size_t& counter);
// A required text field, or "a {kind} needs its {field}".
Result<std::string> text_field(const ValueMap& object, std::string_view field, std::string_view kind);

std::optional<ActionItem> parse_action_item(const PlainData& value);
std::optional<StatItem> parse_stat_item(const PlainData& value);
std::optional<OptionItem> parse_option_item(const PlainData& value);
std::optional<MetricItem> parse_metric_item(const PlainData& value);
Lane parse_lane(const PlainData& value);
std::optional<ListItem> parse_list_item(const PlainData& value, std::size_t& counter);
// The host's lists: the first 50 elements, each read as a list entry; not a list gives none.
std::vector<ListItem> parse_list_items(const PlainData& value);

// Whether the part is a column with no parts (a plugin hides a card so).
bool is_empty_column(const ViewPart& part);

}  // namespace tavrik

#pragma once
// The two diagram kinds read and laid out, before they are written as SVG: boxes, lines and
// labels in points, y growing downwards.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrik::mermaid {

struct Point {
    double x = 0, y = 0;
};
struct Box {
    double x = 0, y = 0, w = 0, h = 0;  // top left and size
    double cx() const { return x + w / 2; }
    double cy() const { return y + h / 2; }
};

inline constexpr double kFontSize = 16.0;
inline constexpr double kLineHeight = 19.0;
// The width a line of text takes at the diagram's font size (a generous estimate).
double text_width(std::string_view text);
// A label's lines: split at <br>, <br/> and <br />.
std::vector<std::string> label_lines(std::string_view label);
double label_width(const std::vector<std::string>& lines);

enum class Shape : std::uint8_t { Rect, Round, Diamond, Circle, Stadium, Subroutine };
enum class Stroke : std::uint8_t { Solid, Dotted, Thick };

struct FlowNode {
    std::string id;
    std::vector<std::string> label;
    Shape shape = Shape::Rect;
    Box box;
};
struct FlowEdge {
    std::size_t from = 0, to = 0;
    std::vector<std::string> label;
    Stroke stroke = Stroke::Solid;
    bool arrow = true;
    std::vector<Point> points;  // from the source's outline to the target's (the arrow's tip)
    std::optional<Box> label_box;
};
struct FlowGroup {
    std::string title;
    std::optional<std::size_t> parent;
    std::vector<std::size_t> nodes;
    Box box;
};
struct FlowLayout {
    std::string direction = "TB";
    std::vector<FlowNode> nodes;
    std::vector<FlowEdge> edges;
    std::vector<FlowGroup> groups;
    Box bounds;
};
// None when the text (after its "flowchart" or "graph" line) isn't a flowchart of this subset.
std::optional<FlowLayout> layout_flowchart(std::string_view source);

struct SeqActor {
    std::string id;
    std::vector<std::string> label;
    bool person = false;
    Box top, bottom;
};
struct SeqMessage {
    std::size_t from = 0, to = 0;
    std::vector<std::string> text;
    bool dotted = false;
    enum class End : std::uint8_t { None, Arrow, Cross } end = End::Arrow;
    double y = 0, x1 = 0, x2 = 0;
    std::optional<std::uint32_t> number;
};
struct SeqNote {
    std::vector<std::string> text;
    Box box;
};
struct SeqActivation {
    Box box;
};
struct SeqBlock {
    std::string kind;  // loop, alt, opt, par
    std::string text;
    Box box;
    struct Divider {
        double y = 0;
        std::string text;
    };
    std::vector<Divider> dividers;
};
struct SequenceLayout {
    std::vector<SeqActor> actors;
    std::vector<SeqMessage> messages;
    std::vector<SeqNote> notes;
    std::vector<SeqActivation> activations;
    std::vector<SeqBlock> blocks;
    Box bounds;
};
std::optional<SequenceLayout> layout_sequence(std::string_view source);

}  // namespace tavrik::mermaid

#pragma once
// SMIL animations of an SVG document played ahead of the SVG renderer, which draws a document
// without time. The document is read once by expat (a DOCTYPE stops it); each frame is the
// input text spliced: the animation elements removed and the animated attributes written with
// their value at that moment. Nothing else of the document is interpreted or rewritten.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrik {

// Frame texts in time order (at least 2), the seconds they span (0.05 to 8), and whether any
// animation repeats for ever.
struct SvgFrames {
    std::vector<std::string> frames;
    double period = 0.0;
    bool loops = false;
};

// A half-open range of bytes of the input text.
struct SvgSpan {
    std::size_t start = 0, end = 0;
    friend bool operator==(const SvgSpan&, const SvgSpan&) = default;
};

struct SvgAnimation {
    enum class Repeats : std::uint8_t { Finite, Indefinite };
    Repeats repeats = Repeats::Finite;
    double repeat_count = 1.0;
    std::string attribute;
    std::string transform_type = "translate";
    std::vector<std::string> values;
    std::optional<std::vector<double>> key_times;
    SvgSpan base_range;  // the target attribute's value between its quotes, when `base` is
    std::optional<std::string> base;
    SvgSpan element_range;
    std::size_t target_start = 0;
    std::size_t insert_at = 0;
    double begin = 0.0;
    double dur = 0.0;  // > 0; infinite for a `set` without a usable duration
    bool discrete_mode = false;
    bool freeze_at_end = false;
    bool additive_sum = false;
    std::uint8_t kind = 0;  // 0 animate, 1 animateTransform, 2 set
};

// The text taken apart at its numbers: one piece more than there are numbers.
struct NumberTemplate {
    std::vector<double> numbers;
    std::vector<std::string> pieces;
};

// What the XML reader gives of a document: its elements in document order, each with its
// attributes (entities decoded), its parent, and where it lies in the text.
struct SvgAttribute {
    std::string local, ns, value;
};
struct SvgElement {
    std::string local, ns;
    std::vector<SvgAttribute> attributes;
    std::optional<std::size_t> parent;
    std::size_t start = 0;    // its "<"
    std::size_t tag_end = 0;  // just after its start tag
    std::size_t end = 0;      // just after its end tag (or the empty tag)
};
struct SvgDocument {
    std::string_view text;
    std::vector<SvgElement> elements;
};

// None when the text is not well-formed XML, holds a DOCTYPE, or is longer than 64 MiB.
std::optional<SvgDocument> parse_svg_document(std::string_view text);

// Longest document played, and the most bytes of frame text one call makes; a larger document
// gets fewer frames (never below 2).
inline constexpr std::size_t kLargestAnimatedSvg = std::size_t{64} << 20;
inline constexpr std::size_t kFrameTextBudget = std::size_t{64} << 20;

// None when the document is not animated or can't be read.
std::optional<SvgFrames> animated_svg_frames(std::string_view svg, unsigned frame_cap, double fps);
std::optional<SvgAnimation> parse_animation(const SvgDocument& document, std::size_t node);
std::string svg_frame_at(std::string_view svg, const std::vector<SvgAnimation>& animations, double t);

std::optional<double> parse_clock_value(std::string_view text);
struct AnimationColor {
    double r = 0, g = 0, b = 0;  // 0 to 255
    double a = 1;                // 0 to 1
};
std::optional<AnimationColor> parse_animation_color(std::string_view text);
NumberTemplate number_template(std::string_view text);
std::string join_number_template(const std::vector<std::string>& pieces, const std::vector<double>& numbers);
std::optional<std::string> add_by_value(std::string_view start, std::string_view by);

// The small readers: the start value ("from", else for animate the base), key times that fit
// the values, the first attribute of an element with that local name, and the bytes of a tag's
// name (none when nothing ends it).
std::optional<std::string> start_value(const std::optional<std::string>& from, const std::optional<std::string>& base,
                                       std::uint8_t kind);
std::optional<std::vector<double>> parse_key_times(std::string_view text, std::size_t value_count);
const SvgAttribute* animation_attribute(const SvgElement& node, std::string_view name);
std::optional<std::size_t> tag_name_length(std::string_view text);

}  // namespace tavrik

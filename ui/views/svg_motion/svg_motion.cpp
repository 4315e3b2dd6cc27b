#include "ui/views/svg_motion/svg_motion.h"

#include <expat.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <map>
#include <numeric>

#include <fmt/format.h>

#include "core/markdown/unicode_text.h"
#include "shared/color.h"
#include "shared/number.h"
#include "shared/utf8.h"
#include "shared/white_space.h"

namespace tavrik {

namespace {

constexpr char kNsSeparator = '\x01';
constexpr double kInfinity = std::numeric_limits<double>::infinity();

struct MotionReader {
    XML_Parser parser = nullptr;
    SvgDocument* doc = nullptr;
    std::vector<std::size_t> open;  // elements whose end tag is still to come
};

void split_name(const char* name, std::string& ns, std::string& local) {
    const std::string_view whole(name);
    const std::size_t cut = whole.find(kNsSeparator);
    if (cut == std::string_view::npos) {
        ns.clear();
        local = whole;
    } else {
        ns = whole.substr(0, cut);
        local = whole.substr(cut + 1);
    }
}

void on_start(void* data, const char* name, const char** atts) {
    auto* r = static_cast<MotionReader*>(data);
    SvgElement e;
    split_name(name, e.ns, e.local);
    for (const char** a = atts; a[0] != nullptr; a += 2) {
        SvgAttribute attr;
        split_name(a[0], attr.ns, attr.local);
        attr.value = a[1];
        e.attributes.push_back(std::move(attr));
    }
    const auto at = static_cast<std::size_t>(XML_GetCurrentByteIndex(r->parser));
    e.start = at;
    e.tag_end = at + static_cast<std::size_t>(XML_GetCurrentByteCount(r->parser));
    e.end = e.tag_end;
    if (!r->open.empty()) e.parent = r->open.back();
    r->open.push_back(r->doc->elements.size());
    r->doc->elements.push_back(std::move(e));
}

void on_end(void* data, const char*) {
    auto* r = static_cast<MotionReader*>(data);
    if (r->open.empty()) return;
    SvgElement& e = r->doc->elements[r->open.back()];
    r->open.pop_back();
    // An empty tag's end comes with no bytes of its own.
    const int count = XML_GetCurrentByteCount(r->parser);
    if (count > 0) e.end = static_cast<std::size_t>(XML_GetCurrentByteIndex(r->parser)) + static_cast<std::size_t>(count);
}

// A document type declaration could declare entities that expand without bound: stop there.
void on_doctype(void* data, const char*, const char*, const char*, int) {
    XML_StopParser(static_cast<MotionReader*>(data)->parser, XML_FALSE);
}

bool ascii_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::string_view trim(std::string_view text) { return trim_unicode_white(text); }

std::optional<double> read_double(std::string_view text) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty() || text.front() == '+') return std::nullopt;
    double v = 0.0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return v;
}

std::vector<std::string_view> split_semicolons(std::string_view text) {
    std::vector<std::string_view> out;
    std::size_t from = 0;
    for (;;) {
        const std::size_t cut = text.find(';', from);
        out.push_back(text.substr(from, cut == std::string_view::npos ? std::string_view::npos : cut - from));
        if (cut == std::string_view::npos) return out;
        from = cut + 1;
    }
}

// The range between the quotes of the named attribute, found by reading the start tag again.
std::optional<SvgSpan> attribute_value_span(std::string_view text, const SvgElement& e, std::string_view qname) {
    std::size_t i = e.start + 1;
    const std::size_t stop = std::min(e.tag_end, text.size());
    while (i < stop && !ascii_space(text[i]) && text[i] != '/' && text[i] != '>') ++i;
    for (;;) {
        while (i < stop && ascii_space(text[i])) ++i;
        if (i >= stop || text[i] == '/' || text[i] == '>') return std::nullopt;
        const std::size_t name_start = i;
        while (i < stop && !ascii_space(text[i]) && text[i] != '=') ++i;
        const std::string_view name = text.substr(name_start, i - name_start);
        while (i < stop && ascii_space(text[i])) ++i;
        if (i >= stop || text[i] != '=') return std::nullopt;
        ++i;
        while (i < stop && ascii_space(text[i])) ++i;
        if (i >= stop || (text[i] != '"' && text[i] != '\'')) return std::nullopt;
        const char quote = text[i++];
        const std::size_t value_start = i;
        while (i < stop && text[i] != quote) ++i;
        if (i >= stop) return std::nullopt;
        if (name == qname) return SvgSpan{value_start, i};
        ++i;
    }
}

const SvgAttribute* plain_attribute(const SvgElement& e, std::string_view name) {
    for (const SvgAttribute& a : e.attributes)
        if (a.ns.empty() && a.local == name) return &a;
    return nullptr;
}

double round_half_away(double v) { return std::round(v); }

double fraction(double v) { return v - std::floor(v); }

std::string escape_value(std::string_view v) {
    std::string out;
    out.reserve(v.size());
    for (char c : v) {
        if (c == '&') out += "&amp;";
        else if (c == '"') out += "&quot;";
        else if (c == '<') out += "&lt;";
        else out += c;
    }
    return out;
}

std::string hex2(double v) { return fmt::format("{:02x}", static_cast<unsigned>(v)); }

std::string sample_values(const SvgAnimation& a, double p) {
    const std::vector<std::string>& values = a.values;
    const std::size_t n = values.size();
    if (n == 1) return values[0];
    const auto last_at_or_below = [&](const std::vector<double>& times) {
        std::size_t index = 0;
        for (std::size_t i = 0; i < times.size(); ++i)
            if (p >= times[i]) index = i;
        return index;
    };
    if (a.discrete_mode) {
        std::size_t index = 0;
        if (a.key_times) index = last_at_or_below(*a.key_times);
        else index = std::min(n - 1, static_cast<std::size_t>(std::max(0.0, std::floor(p * static_cast<double>(n)))));
        return values[std::min(index, n - 1)];
    }
    std::size_t s = 0;
    double u = 0.0;
    if (a.key_times) {
        const std::vector<double>& kt = *a.key_times;
        s = std::min(last_at_or_below(kt), n - 2);
        u = std::clamp((p - kt[s]) / std::max(kt[s + 1] - kt[s], 0.000000001), 0.0, 1.0);
    } else {
        const double x = p * static_cast<double>(n - 1);
        s = std::min(n - 2, static_cast<std::size_t>(std::max(0.0, std::floor(x))));
        u = x - static_cast<double>(s);
    }
    const std::string& va = values[s];
    const std::string& vb = values[s + 1];
    const std::optional<AnimationColor> ca = parse_animation_color(va);
    const std::optional<AnimationColor> cb = ca ? parse_animation_color(vb) : std::nullopt;
    if (ca && cb) {
        const auto channel = [&](double x, double y) { return std::clamp(round_half_away(x + u * (y - x)), 0.0, 255.0); };
        const double r = channel(ca->r, cb->r), g = channel(ca->g, cb->g), b = channel(ca->b, cb->b);
        const double alpha = ca->a + u * (cb->a - ca->a);
        if (alpha < 0.999)
            return fmt::format("rgba({},{},{},{})", static_cast<int>(r), static_cast<int>(g), static_cast<int>(b),
                               rounded_decimal(std::max(alpha, 0.0), 3));
        return "#" + hex2(r) + hex2(g) + hex2(b);
    }
    const NumberTemplate ta = number_template(va);
    const NumberTemplate tb = number_template(vb);
    if (ta.pieces == tb.pieces && ta.numbers.size() == tb.numbers.size() && !ta.numbers.empty() &&
        va.find('#') == std::string::npos) {
        std::vector<double> mixed(ta.numbers.size());
        for (std::size_t i = 0; i < mixed.size(); ++i) mixed[i] = ta.numbers[i] + u * (tb.numbers[i] - ta.numbers[i]);
        return join_number_template(ta.pieces, mixed);
    }
    return u < 0.5 ? va : vb;
}

}  // namespace

std::optional<SvgDocument> parse_svg_document(std::string_view text) {
    if (text.size() > kLargestAnimatedSvg) return std::nullopt;
    SvgDocument doc;
    doc.text = text;
    MotionReader reader;
    reader.doc = &doc;
    reader.parser = XML_ParserCreateNS(nullptr, kNsSeparator);
    if (!reader.parser) return std::nullopt;
    XML_SetUserData(reader.parser, &reader);
    XML_SetElementHandler(reader.parser, on_start, on_end);
    XML_SetStartDoctypeDeclHandler(reader.parser, on_doctype);
    const XML_Status status = XML_Parse(reader.parser, text.data(), static_cast<int>(text.size()), XML_TRUE);
    XML_ParserFree(reader.parser);
    if (status != XML_STATUS_OK || doc.elements.empty()) return std::nullopt;
    return doc;
}

std::optional<double> parse_clock_value(std::string_view text) {
    std::string_view t = trim(text);
    double factor = 1.0;
    if (t.ends_with("ms")) {
        t.remove_suffix(2);
        factor = 0.001;
    } else if (t.size() > 2 && t.ends_with("min")) {
        t.remove_suffix(3);
        factor = 60.0;
    } else if (t.ends_with("h")) {
        t.remove_suffix(1);
        factor = 3600.0;
    } else if (t.ends_with("s")) {
        t.remove_suffix(1);
    }
    const std::optional<double> v = read_double(trim(t));
    if (!v) return std::nullopt;
    const double seconds = *v * factor;
    if (!std::isfinite(seconds) || seconds < 0.0) return std::nullopt;
    return seconds;
}

std::optional<AnimationColor> parse_animation_color(std::string_view text) {
    const std::string t = mdtext::lower_ascii(trim(text));
    if (t.starts_with('#')) {
        const std::optional<Color> c = parse_color(std::string_view(t).substr(1));
        if (!c) return std::nullopt;
        return AnimationColor{double(c->r), double(c->g), double(c->b), c->a / 255.0};
    }
    std::string_view inside;
    if (t.starts_with("rgba(") && t.ends_with(')')) inside = std::string_view(t).substr(5, t.size() - 6);
    else if (t.starts_with("rgb(") && t.ends_with(')')) inside = std::string_view(t).substr(4, t.size() - 5);
    if (!inside.data()) {
        struct Named {
            std::string_view name;
            AnimationColor c;
        };
        static constexpr Named names[] = {
            {"red", {255, 0, 0, 1}},        {"yellow", {255, 255, 0, 1}},   {"orange", {255, 165, 0, 1}},
            {"purple", {128, 0, 128, 1}},   {"transparent", {0, 0, 0, 0}},  {"blue", {0, 0, 255, 1}},
            {"gray", {128, 128, 128, 1}},   {"grey", {128, 128, 128, 1}},   {"black", {0, 0, 0, 1}},
            {"white", {255, 255, 255, 1}},  {"green", {0, 128, 0, 1}},
        };
        for (const Named& n : names)
            if (n.name == t) return n.c;
        return std::nullopt;
    }
    std::vector<double> parts;
    std::size_t from = 0;
    for (;;) {
        const std::size_t cut = inside.find(',', from);
        const std::optional<double> v =
            read_double(trim(inside.substr(from, cut == std::string_view::npos ? std::string_view::npos : cut - from)));
        if (!v) return std::nullopt;
        parts.push_back(*v);
        if (cut == std::string_view::npos) break;
        from = cut + 1;
    }
    if (parts.size() == 3) return AnimationColor{parts[0], parts[1], parts[2], 1.0};
    if (parts.size() == 4) return AnimationColor{parts[0], parts[1], parts[2], parts[3]};
    return std::nullopt;
}

NumberTemplate number_template(std::string_view text) {
    NumberTemplate out;
    const auto digit = [&](std::size_t i) { return i < text.size() && text[i] >= '0' && text[i] <= '9'; };
    std::size_t piece_from = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        const bool starts = digit(i) || ((c == '+' || c == '-') && (digit(i + 1) || (i + 1 < text.size() &&
                                                                                       text[i + 1] == '.' && digit(i + 2)))) ||
                            (c == '.' && digit(i + 1));
        if (!starts) {
            ++i;
            continue;
        }
        std::size_t j = i;
        if (text[j] == '+' || text[j] == '-') ++j;
        while (digit(j)) ++j;
        if (j < text.size() && text[j] == '.' && digit(j + 1)) {
            ++j;
            while (digit(j)) ++j;
        }
        if (j < text.size() && (text[j] == 'e' || text[j] == 'E')) {
            const bool signed_exponent = j + 1 < text.size() && (text[j + 1] == '+' || text[j + 1] == '-');
            const std::size_t first = signed_exponent ? j + 2 : j + 1;
            if (digit(first)) {
                j = first;
                while (digit(j)) ++j;
            }
        }
        if (const std::optional<double> v = read_double(text.substr(i, j - i)); v && std::isfinite(*v)) {
            out.pieces.emplace_back(text.substr(piece_from, i - piece_from));
            out.numbers.push_back(*v);
            piece_from = j;
        }
        i = j;
    }
    out.pieces.emplace_back(text.substr(piece_from));
    return out;
}

std::string join_number_template(const std::vector<std::string>& pieces, const std::vector<double>& numbers) {
    std::string out;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        out += pieces[i];
        if (i < numbers.size()) out += rounded_decimal(numbers[i], 3);
    }
    return out;
}

std::optional<std::string> add_by_value(std::string_view start, std::string_view by) {
    const NumberTemplate a = number_template(start);
    const NumberTemplate b = number_template(by);
    if (a.numbers.size() != b.numbers.size() || a.numbers.empty()) return std::nullopt;
    std::vector<double> sums(a.numbers.size());
    for (std::size_t i = 0; i < sums.size(); ++i) sums[i] = a.numbers[i] + b.numbers[i];
    return join_number_template(a.pieces, sums);
}

std::optional<std::string> start_value(const std::optional<std::string>& from, const std::optional<std::string>& base,
                                       std::uint8_t kind) {
    if (from) return from;
    if (kind == 0) return base;
    return std::nullopt;
}

std::optional<std::vector<double>> parse_key_times(std::string_view text, std::size_t value_count) {
    std::vector<double> out;
    for (std::string_view entry : split_semicolons(text)) {
        const std::optional<double> v = read_double(trim(entry));
        if (!v || !std::isfinite(*v)) return std::nullopt;
        if (!out.empty() && *v < out.back()) return std::nullopt;
        out.push_back(*v);
    }
    if (out.size() != value_count) return std::nullopt;
    return out;
}

const SvgAttribute* animation_attribute(const SvgElement& node, std::string_view name) {
    for (const SvgAttribute& a : node.attributes)
        if (a.local == name) return &a;
    return nullptr;
}

std::optional<std::size_t> tag_name_length(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t at = i;
        const char32_t c = next_utf8(text, i);
        if (c == '/' || c == '>' || ascii_space(static_cast<char>(c < 0x80 ? c : 0)) || is_unicode_white_space(c))
            return at;
    }
    return std::nullopt;
}

std::optional<SvgAnimation> parse_animation(const SvgDocument& document, std::size_t node) {
    if (node >= document.elements.size()) return std::nullopt;
    const SvgElement& e = document.elements[node];
    SvgAnimation a;
    if (e.local == "animate") a.kind = 0;
    else if (e.local == "animateTransform") a.kind = 1;
    else if (e.local == "set") a.kind = 2;
    else return std::nullopt;
    const auto attr = [&](std::string_view name) -> std::optional<std::string> {
        if (const SvgAttribute* found = animation_attribute(e, name)) return found->value;
        return std::nullopt;
    };

    std::optional<std::size_t> target;
    if (const std::optional<std::string> href = attr("href")) {
        if (!href->starts_with('#')) return std::nullopt;
        const std::string_view id = std::string_view(*href).substr(1);
        for (std::size_t i = 0; i < document.elements.size() && !target; ++i)
            if (const SvgAttribute* has = plain_attribute(document.elements[i], "id"); has && has->value == id) target = i;
    } else {
        target = e.parent;
    }
    if (!target) return std::nullopt;
    const SvgElement& t = document.elements[*target];

    if (std::optional<std::string> name = attr("attributeName")) a.attribute = std::move(*name);
    else if (a.kind == 1) a.attribute = "transform";
    else return std::nullopt;
    if (a.attribute.find(':') != std::string::npos) return std::nullopt;

    if (const SvgAttribute* base = plain_attribute(t, a.attribute)) {
        const std::optional<SvgSpan> span = attribute_value_span(document.text, t, a.attribute);
        if (span) {
            a.base = base->value;
            a.base_range = *span;
        }
    }

    if (const std::optional<std::string> begin = attr("begin")) {
        const std::optional<double> seconds = parse_clock_value(*begin);
        if (!seconds) return std::nullopt;
        a.begin = *seconds;
    }

    if (const std::optional<std::string> count = attr("repeatCount")) {
        if (*count == "indefinite") {
            a.repeats = SvgAnimation::Repeats::Indefinite;
        } else {
            const std::optional<double> v = read_double(trim(*count));
            if (!v || !(*v > 0.0) || !std::isfinite(*v)) return std::nullopt;
            a.repeat_count = *v;
        }
    } else if (attr("repeatDur") == std::optional<std::string>("indefinite")) {
        a.repeats = SvgAnimation::Repeats::Indefinite;
    }

    std::optional<double> dur;
    if (const std::optional<std::string> d = attr("dur")) dur = parse_clock_value(*d);
    if (dur && *dur > 0.0) a.dur = *dur;
    else if (a.kind == 2) a.dur = kInfinity;
    else return std::nullopt;

    if (const std::optional<std::string> values = attr("values")) {
        for (std::string_view entry : split_semicolons(*values))
            if (const std::string_view v = trim(entry); !v.empty()) a.values.emplace_back(v);
        if (a.values.empty()) return std::nullopt;
    } else {
        const std::optional<std::string> start = start_value(attr("from"), a.base, a.kind);
        if (const std::optional<std::string> to = attr("to")) {
            if (a.kind == 2 || !start) a.values = {*to};
            else a.values = {*start, *to};
        } else if (const std::optional<std::string> by = attr("by"); by && start) {
            std::optional<std::string> sum = add_by_value(*start, *by);
            if (!sum) return std::nullopt;
            a.values = {*start, std::move(*sum)};
        } else {
            return std::nullopt;
        }
    }

    if (const std::optional<std::string> times = attr("keyTimes")) a.key_times = parse_key_times(*times, a.values.size());

    const std::optional<std::size_t> name_length = tag_name_length(document.text.substr(std::min(t.start + 1, document.text.size())));
    if (!name_length) return std::nullopt;
    a.target_start = t.start;
    a.insert_at = t.start + 1 + *name_length;
    a.element_range = {e.start, e.end};

    if (std::optional<std::string> type = attr("type")) a.transform_type = std::move(*type);
    a.discrete_mode = a.kind == 2 || attr("calcMode") == std::optional<std::string>("discrete");
    a.freeze_at_end = attr("fill") == std::optional<std::string>("freeze");
    a.additive_sum = attr("additive") == std::optional<std::string>("sum");
    return a;
}

std::string svg_frame_at(std::string_view svg, const std::vector<SvgAnimation>& animations, double t) {
    struct Entry {
        std::optional<SvgSpan> base_range;
        std::size_t insert_at = 0;
        std::string value;
    };
    std::map<std::pair<std::size_t, std::string>, Entry> entries;
    for (const SvgAnimation& a : animations) {
        if (t < a.begin) continue;
        const double local = t - a.begin;
        const bool indefinite = a.repeats == SvgAnimation::Repeats::Indefinite;
        const double active = indefinite ? kInfinity : a.repeat_count * a.dur;
        double p = 0.0;
        if (local >= active) {
            if (!a.freeze_at_end) continue;
            p = fraction(indefinite ? 1.0 : a.repeat_count);
            if (p == 0.0) p = 1.0;
        } else {
            p = std::isfinite(a.dur) ? fraction(local / a.dur) : 0.0;
        }
        std::string v = sample_values(a, p);
        if (a.kind == 1) v = a.transform_type + "(" + v + ")";
        auto [it, fresh] = entries.try_emplace({a.target_start, a.attribute});
        Entry& entry = it->second;
        if (fresh) {
            if (a.base) entry.base_range = a.base_range;
            entry.insert_at = a.insert_at;
            entry.value = a.base.value_or("");
        }
        if (a.kind == 1 && a.additive_sum && !entry.value.empty()) entry.value += " " + v;
        else entry.value = std::move(v);
    }

    struct Edit {
        std::size_t start, end;
        std::string text;
    };
    std::vector<Edit> edits;
    for (const SvgAnimation& a : animations) edits.push_back({a.element_range.start, a.element_range.end, {}});
    for (const auto& [key, entry] : entries) {
        const std::string escaped = escape_value(entry.value);
        if (entry.base_range) edits.push_back({entry.base_range->start, entry.base_range->end, escaped});
        else edits.push_back({entry.insert_at, entry.insert_at, " " + key.second + "=\"" + escaped + "\""});
    }
    std::stable_sort(edits.begin(), edits.end(), [](const Edit& x, const Edit& y) {
        if (x.start != y.start) return x.start > y.start;
        return x.end > y.end;
    });
    std::string out(svg);
    std::optional<std::size_t> last_start;
    for (const Edit& edit : edits) {
        if (last_start && edit.end > *last_start) continue;
        if (edit.end > out.size() || edit.start > edit.end) continue;
        out.replace(edit.start, edit.end - edit.start, edit.text);
        last_start = edit.start;
    }
    return out;
}

std::optional<SvgFrames> animated_svg_frames(std::string_view svg, unsigned frame_cap, double fps) {
    if (svg.find("<animate") == std::string_view::npos && svg.find("<set") == std::string_view::npos)
        return std::nullopt;
    const std::optional<SvgDocument> doc = parse_svg_document(svg);
    if (!doc) return std::nullopt;
    std::vector<SvgAnimation> animations;
    for (std::size_t i = 0; i < doc->elements.size(); ++i)
        if (std::optional<SvgAnimation> a = parse_animation(*doc, i)) animations.push_back(std::move(*a));
    if (animations.empty()) return std::nullopt;

    SvgFrames out;
    double end_time = 0.0;
    std::uint64_t repeat = 0;
    for (const SvgAnimation& a : animations) {
        const bool indefinite = a.repeats == SvgAnimation::Repeats::Indefinite;
        out.loops = out.loops || indefinite;
        const double ends = indefinite ? a.begin : a.begin + a.repeat_count * a.dur;
        if (std::isfinite(ends)) end_time = std::max(end_time, ends);
        end_time = std::max(end_time, a.begin);
        if (indefinite && std::isfinite(a.dur)) {
            const double hundredths = std::round(a.dur * 100.0);
            const std::uint64_t c = hundredths >= 800.0 ? 800 : std::max<std::uint64_t>(1, static_cast<std::uint64_t>(std::max(hundredths, 1.0)));
            repeat = repeat == 0 ? c : std::lcm(repeat, c);
            if (repeat >= 800) repeat = 800;
        }
    }
    out.period = std::clamp(std::max(static_cast<double>(repeat) / 100.0, end_time), 0.05, 8.0);

    const double k = std::ceil(fps * out.period);
    std::size_t count = 2;
    if (k >= 2.0) count = static_cast<std::size_t>(std::min<double>(k, std::max(frame_cap, 2u)));
    // Frame texts of a large document would fill memory: fewer of them, never below 2.
    if (!svg.empty()) count = std::max<std::size_t>(2, std::min(count, kFrameTextBudget / svg.size()));

    out.frames.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const double t = out.loops ? out.period * static_cast<double>(i) / static_cast<double>(count)
                                   : out.period * static_cast<double>(i) / static_cast<double>(count - 1);
        out.frames.push_back(svg_frame_at(svg, animations, t));
    }
    return out;
}

}  // namespace tavrik

#include "app/launch/preview/bars_renderer.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <vector>

#include "core/markdown/unicode_text.h"
#include "shared/ascii_trim.h"
#include "shared/number.h"

namespace tavrik {
namespace {

// A decimal float with an optional sign, a fraction, an exponent, or inf/infinity/nan; the
// whole text must read.
std::optional<float> read_float(std::string_view text) {
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && (text.front() == '+' || text.front() == '-')) return std::nullopt;
    }
    if (text.empty() || text.find('(') != std::string_view::npos) return std::nullopt;
    float value = 0.0f;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    // Out of range for a float: infinity when too large, zero when too small, with its sign.
    if (ec == std::errc::result_out_of_range && end == text.data() + text.size()) {
        const float sign = text.front() == '-' ? -1.0f : 1.0f;
        double wide = 0.0;
        const std::from_chars_result wide_read = std::from_chars(text.data(), text.data() + text.size(), wide);
        bool huge = false;
        if (wide_read.ec == std::errc()) {
            huge = std::fabs(wide) > 1.0;
        } else {
            std::size_t e = text.find_first_of("eE");
            huge = e == std::string_view::npos || e + 1 >= text.size() || text[e + 1] != '-';
        }
        return sign * (huge ? std::numeric_limits<float>::infinity() : 0.0f);
    }
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::string escape_text(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            default: out += c;
        }
    }
    return out;
}

void attr(std::string& out, std::string_view name, std::string_view value) {
    out += ' ';
    out += name;
    out += "=\"";
    out += value;
    out += '"';
}

void attr(std::string& out, std::string_view name, float value) { attr(out, name, short_float_text(value)); }

}  // namespace

std::string short_float_text(float value) { return plain_decimal_f32(value); }

std::optional<BarLine> parse_bar_line(std::string_view line) {
    std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    std::optional<float> value = read_float(trim_ascii_space(line.substr(colon + 1)));
    if (!value) return std::nullopt;
    return BarLine{std::string(trim_ascii_space(line.substr(0, colon))), *value};
}

Result<std::string> render_bars(std::string_view source, const DiagramRequest& request) {
    std::vector<BarLine> bars;
    while (!source.empty()) {
        std::size_t feed = source.find('\n');
        std::string_view line = source.substr(0, feed);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (std::optional<BarLine> bar = parse_bar_line(line)) bars.push_back(std::move(*bar));
        source = feed == std::string_view::npos ? std::string_view() : source.substr(feed + 1);
    }
    if (bars.empty()) return make_error(std::string(kNoBarLines));

    float max = std::numeric_limits<float>::epsilon();
    for (const BarLine& bar : bars) {
        if (std::isfinite(bar.value) && bar.value > max) max = bar.value;
    }
    const std::string text_fill = svg_colour(request.colors.text);
    const std::string bar_fill = svg_colour(request.colors.accent);
    const std::string value_fill = svg_colour(request.colors.line);

    std::string out;
    out.reserve(160 + bars.size() * 200);
    out += "<svg";
    attr(out, "xmlns", "http://www.w3.org/2000/svg");
    attr(out, "width", 440.0f);
    attr(out, "height", static_cast<float>(bars.size()) * 28.0f + 8.0f);
    attr(out, "font-family", "sans-serif");
    attr(out, "font-size", "15");
    out += '>';
    for (std::size_t i = 0; i < bars.size(); ++i) {
        const BarLine& bar = bars[i];
        const float y = static_cast<float>(i) * 28.0f + 4.0f;
        float w = 0.0f;
        if (std::isfinite(bar.value) && bar.value > 0.0f) {
            w = bar.value * 300.0f / max;
            if (!std::isfinite(w)) w = bar.value / max * 300.0f;
        }
        out += "<text";
        attr(out, "x", 0.0f);
        attr(out, "y", y + 18.0f);
        attr(out, "fill", text_fill);
        out += '>';
        out += escape_text(bar.label);
        out += "</text>\t<rect";
        attr(out, "x", 90.0f);
        attr(out, "y", y + 4.0f);
        attr(out, "width", w);
        attr(out, "height", 20.0f);
        attr(out, "rx", 4.0f);
        attr(out, "fill", bar_fill);
        out += "/>\t<text";
        attr(out, "x", (w + 90.0f) + 8.0f);
        attr(out, "y", y + 18.0f);
        attr(out, "fill", value_fill);
        out += '>';
        out += short_float_text(bar.value);
        out += "</text>";
    }
    out += "</svg>";
    return out;
}

bool BarsRenderer::accepts(std::string_view language) const { return mdtext::equals_ignore_ascii_case(language, "bars"); }

Result<std::string> BarsRenderer::render(std::string_view source, const DiagramRequest& request) const {
    return render_bars(source, request);
}

}  // namespace tavrik

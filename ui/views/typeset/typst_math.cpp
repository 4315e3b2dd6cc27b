#include "ui/views/typeset/typst_math.h"

#include <array>
#include <utility>

#include <fmt/format.h>

#include "shared/utf8.h"
#include "ui/views/typeset/typst_markup.h"

namespace tavrik::typeset {
namespace {

struct MathRefused {
    MathRefusal refusal;
};

[[noreturn]] void refuse_math(std::string message, std::size_t at) { throw MathRefused{{std::move(message), at}}; }

constexpr std::array<std::pair<std::string_view, std::string_view>, 8> kMathSymbols{{
    {"pi", "\\pi "},
    {"alpha", "\\alpha "},
    {"sum", "\\sum "},
    {"integral", "\\int "},
    {"infinity", "\\infty "},
    {"times", "\\times "},
    {"dot", "\\cdot "},
    {"arrow.r", "\\rightarrow "},
}};

bool math_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool math_digit(char c) { return c >= '0' && c <= '9'; }
bool math_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// One operand: its TeX and, for a parenthesised group, the TeX of what is inside.
struct MathUnit {
    std::string tex;
    std::string inner;
    bool group = false;
};

class MathParser {
public:
    explicit MathParser(std::string_view s) : s_(s) {}

    MathRows run() {
        MathRows rows(1);
        for (;;) {
            std::string cell = sequence(0);
            rows.back().push_back(std::move(cell));
            if (pos_ >= s_.size()) break;
            if (s_[pos_] == '&') {
                ++pos_;
                continue;
            }
            if (s_[pos_] == '\\') {  // a line break
                pos_ += 1;
                rows.emplace_back();
                continue;
            }
            refuse_math(fmt::format("unexpected `{}`", s_[pos_]), pos_);
        }
        return rows;
    }

private:
    void skip_space() {
        while (pos_ < s_.size() && math_space(s_[pos_])) ++pos_;
    }

    bool at_break() const {
        return pos_ + 1 >= s_.size() ? pos_ < s_.size() && s_[pos_] == '\\' : s_[pos_] == '\\' && math_space(s_[pos_ + 1]);
    }

    // Units up to a closing bracket, a comma in arguments, `&`, a line break or the end.
    std::string sequence(std::size_t depth, char close = 0, bool in_args = false) {
        if (depth > kTypstNestingLimit) refuse_math("the formula nests too deep", pos_);
        std::vector<MathUnit> units;
        for (;;) {
            skip_space();
            if (pos_ >= s_.size()) break;
            const char c = s_[pos_];
            if (close && c == close) break;
            if (in_args && c == ',') break;
            if (!close && !in_args && (c == '&' || at_break())) break;
            if (close || in_args) {
                if (c == '&') refuse_math("`&` inside brackets isn't supported", pos_);
                if (at_break()) refuse_math("a line break inside brackets isn't supported", pos_);
            }
            if (c == ')' || c == ']' || c == '}') refuse_math(fmt::format("unexpected `{}`", c), pos_);
            if (c == '/') {
                const std::size_t at = pos_;
                if (units.empty()) refuse_math("a fraction needs something above it", at);
                ++pos_;
                skip_space();
                if (pos_ >= s_.size() || s_[pos_] == close || s_[pos_] == '&' || (in_args && s_[pos_] == ','))
                    refuse_math("a fraction needs something below it", at);
                MathUnit below = attached(depth);
                MathUnit above = std::move(units.back());
                units.back() = MathUnit{fmt::format("\\frac{{{}}}{{{}}}", operand(above), operand(below)), {}, false};
                continue;
            }
            units.push_back(attached(depth));
        }
        std::string out;
        for (const MathUnit& u : units) out += u.tex;
        return out;
    }

    static const std::string& operand(const MathUnit& u) { return u.group ? u.inner : u.tex; }

    // A primary with its `^` and `_` attachments.
    MathUnit attached(std::size_t depth) {
        MathUnit base = primary(depth);
        for (;;) {
            if (pos_ >= s_.size() || (s_[pos_] != '^' && s_[pos_] != '_')) break;
            const char op = s_[pos_];
            const std::size_t at = pos_;
            ++pos_;
            if (pos_ >= s_.size() || math_space(s_[pos_]))
                refuse_math(fmt::format("`{}` needs something to attach", op), at);
            const MathUnit script = primary(depth);
            base.tex = fmt::format("{{{}}}{}{{{}}}", base.tex, op, operand(script));
            base.group = false;
        }
        return base;
    }

    MathUnit primary(std::size_t depth) {
        const std::size_t at = pos_;
        if (pos_ >= s_.size()) refuse_math("the formula ends too early", at);
        const char c = s_[pos_];
        if (c == '(' || c == '[') {
            const char close = c == '(' ? ')' : ']';
            ++pos_;
            std::string inner = sequence(depth + 1, close);
            const std::string open_tex = c == '(' ? "(" : "[";
            // Typst draws a bracket left open at the formula's end as itself.
            if (pos_ >= s_.size()) return {open_tex + inner, {}, false};
            ++pos_;
            const std::string close_tex = c == '(' ? ")" : "]";
            return {fmt::format("\\left{}{}\\right{}", open_tex, inner, close_tex), std::move(inner), true};
        }
        if (c == '{') refuse_math("`{` isn't supported", at);
        if (c == '"') {
            const std::size_t end = s_.find('"', pos_ + 1);
            if (end == std::string_view::npos) refuse_math("unclosed string", at);
            std::string text;
            for (char ch : s_.substr(pos_ + 1, end - pos_ - 1)) {
                if (ch == '{' || ch == '}' || ch == '\\') text += '\\';
                if (ch == '\n' || ch == '\r') ch = ' ';
                text += ch;
            }
            pos_ = end + 1;
            return {fmt::format("\\text{{{}}}", text), {}, false};
        }
        if (math_digit(c)) {
            std::size_t j = pos_;
            while (j < s_.size() && math_digit(s_[j])) ++j;
            if (j + 1 < s_.size() && s_[j] == '.' && math_digit(s_[j + 1])) {
                ++j;
                while (j < s_.size() && math_digit(s_[j])) ++j;
            }
            std::string tex(s_.substr(pos_, j - pos_));
            pos_ = j;
            return {"{" + tex + "}", {}, false};
        }
        if (math_letter(c)) return identifier(depth);
        if (c == '\\') {
            ++pos_;
            if (pos_ >= s_.size()) refuse_math("the formula ends too early", at);
            const char e = s_[pos_];
            ++pos_;
            switch (e) {
                case '$': case '#': case '&': case '_': case '%': case '{': case '}': return {fmt::format("\\{}", e), {}, false};
                case '\\': return {"\\backslash ", {}, false};
                case '*': case '/': case '[': case ']': case '(': case ')': case '"': return {std::string(1, e), {}, false};
                default: refuse_math(fmt::format("the escape `\\{}` isn't supported", e), at);
            }
        }
        static constexpr std::string_view kPunctuation = "+-=<>,;:!'|.?*";
        if (kPunctuation.find(c) != std::string_view::npos) {
            ++pos_;
            if (c == '*') return {"\\ast ", {}, false};
            return {std::string(1, c), {}, false};
        }
        if (static_cast<unsigned char>(c) < 0x80) refuse_math(fmt::format("`{}` isn't supported", c), at);
        char32_t ch = 0;
        const std::size_t n = std::max<std::size_t>(decode_utf8(s_, pos_, ch), 1);
        std::string tex(s_.substr(pos_, n));
        pos_ += n;
        return {"{" + tex + "}", {}, false};
    }

    MathUnit identifier(std::size_t depth) {
        const std::size_t at = pos_;
        std::size_t j = pos_;
        while (j < s_.size() && math_letter(s_[j])) ++j;
        // Modifiers: `arrow.r`
        while (j + 1 < s_.size() && s_[j] == '.' && math_letter(s_[j + 1])) {
            ++j;
            while (j < s_.size() && math_letter(s_[j])) ++j;
        }
        const std::string_view name = s_.substr(pos_, j - pos_);
        pos_ = j;
        if (pos_ < s_.size() && s_[pos_] == '(' && name.size() > 1) return call(name, at, depth);
        if (name.size() == 1) return {std::string(name), {}, false};
        for (const auto& [typst, tex] : kMathSymbols)
            if (typst == name) return {std::string(tex), {}, false};
        refuse_math(fmt::format("`{}` isn't supported", name), at);
    }

    MathUnit call(std::string_view name, std::size_t at, std::size_t depth) {
        if (name != "sqrt" && name != "frac") refuse_math(fmt::format("`{}()` isn't supported", name), at);
        ++pos_;  // (
        std::vector<std::string> args;
        for (;;) {
            args.push_back(sequence(depth + 1, ')', true));
            if (pos_ >= s_.size()) refuse_math("unclosed delimiter", at);
            if (s_[pos_] == ',') {
                ++pos_;
                continue;
            }
            ++pos_;  // )
            break;
        }
        // As in Typst, `f()` has no argument and a trailing comma adds none.
        if (args.back().empty()) args.pop_back();
        const std::size_t wanted = name == "sqrt" ? 1 : 2;
        if (args.size() != wanted)
            refuse_math(fmt::format("`{}()` takes {} argument{}", name, wanted, wanted == 1 ? "" : "s"), at);
        if (name == "sqrt") return {fmt::format("\\sqrt{{{}}}", args[0]), {}, false};
        return {fmt::format("\\frac{{{}}}{{{}}}", args[0], args[1]), {}, false};
    }

    std::string_view s_;
    std::size_t pos_ = 0;
};

}  // namespace

std::variant<MathRows, MathRefusal> typst_math_to_tex(std::string_view formula) {
    try {
        return MathParser(formula).run();
    } catch (const MathRefused& r) {
        return r.refusal;
    }
}

}  // namespace tavrik::typeset

#include "ui/views/math/math_symbols.h"

#include <algorithm>
#include <array>
#include <string>
#include <unordered_map>

namespace tavrik::math {
namespace {

using C = AtomClass;

struct Named {
    std::string_view name;
    Symbol symbol;
};

constexpr Symbol ord(char32_t c) { return {c, C::Ord}; }
constexpr Symbol greek(char32_t c) { return {c, C::Ord, false, false, true}; }
constexpr Symbol bin(char32_t c) { return {c, C::Bin}; }
constexpr Symbol rel(char32_t c) { return {c, C::Rel}; }
constexpr Symbol open(char32_t c) { return {c, C::Open}; }
constexpr Symbol close(char32_t c) { return {c, C::Close}; }
constexpr Symbol inner(char32_t c) { return {c, C::Inner}; }

constexpr Named kNamed[] = {
    // Greek lower case (italic) and upper case (upright)
    {"alpha", greek(0x3B1)}, {"beta", greek(0x3B2)}, {"gamma", greek(0x3B3)}, {"delta", greek(0x3B4)},
    {"epsilon", greek(0x3F5)}, {"varepsilon", greek(0x3B5)}, {"zeta", greek(0x3B6)}, {"eta", greek(0x3B7)},
    {"theta", greek(0x3B8)}, {"vartheta", greek(0x3D1)}, {"iota", greek(0x3B9)}, {"kappa", greek(0x3BA)},
    {"lambda", greek(0x3BB)}, {"mu", greek(0x3BC)}, {"nu", greek(0x3BD)}, {"xi", greek(0x3BE)},
    {"pi", greek(0x3C0)}, {"varpi", greek(0x3D6)}, {"rho", greek(0x3C1)}, {"varrho", greek(0x3F1)},
    {"sigma", greek(0x3C3)}, {"varsigma", greek(0x3C2)}, {"tau", greek(0x3C4)}, {"upsilon", greek(0x3C5)},
    {"phi", greek(0x3D5)}, {"varphi", greek(0x3C6)}, {"chi", greek(0x3C7)}, {"psi", greek(0x3C8)},
    {"omega", greek(0x3C9)},
    {"Gamma", ord(0x393)}, {"Delta", ord(0x394)}, {"Theta", ord(0x398)}, {"Lambda", ord(0x39B)},
    {"Xi", ord(0x39E)}, {"Pi", ord(0x3A0)}, {"Sigma", ord(0x3A3)}, {"Upsilon", ord(0x3A5)},
    {"Phi", ord(0x3A6)}, {"Psi", ord(0x3A8)}, {"Omega", ord(0x3A9)},
    // big operators
    {"sum", {0x2211, C::Op, true, true}}, {"prod", {0x220F, C::Op, true, true}},
    {"int", {0x222B, C::Op, true, false}},
    // binary operators
    {"pm", bin(0xB1)}, {"mp", bin(0x2213)}, {"times", bin(0xD7)}, {"div", bin(0xF7)}, {"cdot", bin(0x22C5)},
    {"ast", bin(0x2217)}, {"star", bin(0x22C6)}, {"circ", bin(0x2218)}, {"bullet", bin(0x2219)},
    {"cap", bin(0x2229)}, {"cup", bin(0x222A)}, {"wedge", bin(0x2227)}, {"land", bin(0x2227)},
    {"vee", bin(0x2228)}, {"lor", bin(0x2228)}, {"setminus", bin(0x2216)}, {"oplus", bin(0x2295)},
    {"ominus", bin(0x2296)}, {"otimes", bin(0x2297)}, {"odot", bin(0x2299)},
    // relations
    {"le", rel(0x2264)}, {"leq", rel(0x2264)}, {"ge", rel(0x2265)}, {"geq", rel(0x2265)}, {"ne", rel(0x2260)},
    {"neq", rel(0x2260)}, {"equiv", rel(0x2261)}, {"approx", rel(0x2248)}, {"sim", rel(0x223C)},
    {"simeq", rel(0x2243)}, {"cong", rel(0x2245)}, {"propto", rel(0x221D)}, {"in", rel(0x2208)},
    {"notin", rel(0x2209)}, {"ni", rel(0x220B)}, {"subset", rel(0x2282)}, {"supset", rel(0x2283)},
    {"subseteq", rel(0x2286)}, {"supseteq", rel(0x2287)}, {"mid", rel(0x2223)}, {"parallel", rel(0x2225)},
    {"perp", rel(0x22A5)}, {"ll", rel(0x226A)}, {"gg", rel(0x226B)}, {"prec", rel(0x227A)}, {"succ", rel(0x227B)},
    {"models", rel(0x22A8)}, {"vdash", rel(0x22A2)},
    // arrows
    {"to", rel(0x2192)}, {"rightarrow", rel(0x2192)}, {"leftarrow", rel(0x2190)}, {"gets", rel(0x2190)},
    {"leftrightarrow", rel(0x2194)}, {"Rightarrow", rel(0x21D2)}, {"Leftarrow", rel(0x21D0)},
    {"Leftrightarrow", rel(0x21D4)}, {"iff", rel(0x27FA)}, {"implies", rel(0x27F9)}, {"mapsto", rel(0x21A6)},
    {"longrightarrow", rel(0x27F6)}, {"longleftarrow", rel(0x27F5)}, {"Longrightarrow", rel(0x27F9)},
    {"Longleftarrow", rel(0x27F8)}, {"longmapsto", rel(0x27FC)}, {"uparrow", rel(0x2191)},
    {"downarrow", rel(0x2193)}, {"Uparrow", rel(0x21D1)}, {"Downarrow", rel(0x21D3)},
    {"hookrightarrow", rel(0x21AA)},
    // ordinary symbols
    {"infty", ord(0x221E)}, {"partial", ord(0x2202)}, {"nabla", ord(0x2207)}, {"forall", ord(0x2200)},
    {"exists", ord(0x2203)}, {"emptyset", ord(0x2205)}, {"neg", ord(0xAC)}, {"lnot", ord(0xAC)},
    {"prime", ord(0x2032)}, {"hbar", ord(0x210F)}, {"ell", ord(0x2113)}, {"Re", ord(0x211C)},
    {"Im", ord(0x2111)}, {"aleph", ord(0x2135)}, {"angle", ord(0x2220)}, {"triangle", ord(0x25B3)},
    {"top", ord(0x22A4)}, {"bot", ord(0x22A5)}, {"backslash", ord('\\')}, {"vert", ord('|')},
    {"Vert", ord(0x2016)}, {"|", ord(0x2016)}, {"#", ord('#')}, {"$", ord('$')}, {"%", ord('%')},
    {"&", ord('&')}, {"_", ord('_')},
    // delimiters
    {"{", open('{')}, {"}", close('}')}, {"lbrace", open('{')}, {"rbrace", close('}')},
    {"langle", open(0x27E8)}, {"rangle", close(0x27E9)}, {"lfloor", open(0x230A)}, {"rfloor", close(0x230B)},
    {"lceil", open(0x2308)}, {"rceil", close(0x2309)},
    // dots
    {"ldots", inner(0x2026)}, {"cdots", inner(0x22EF)}, {"dots", inner(0x2026)}, {"vdots", ord(0x22EE)},
    {"ddots", inner(0x22F1)},
};

const std::unordered_map<std::string_view, Symbol>& named_table() {
    static const auto* table = [] {
        auto* t = new std::unordered_map<std::string_view, Symbol>;
        for (const Named& n : kNamed) t->emplace(n.name, n.symbol);
        return t;
    }();
    return *table;
}

}  // namespace

std::optional<Symbol> command_symbol(std::string_view name) {
    const auto& t = named_table();
    if (auto it = t.find(name); it != t.end()) return it->second;
    return std::nullopt;
}

std::optional<Symbol> char_symbol(char32_t c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return Symbol{c, C::Ord, false, false, true};
    if (c >= '0' && c <= '9') return ord(c);
    switch (c) {
        case '+': return bin('+');
        case '-': return bin(0x2212);
        case '*': return bin(0x2217);
        case '=': case '<': case '>': case ':': return rel(c);
        case '(': case '[': return open(c);
        case ')': case ']': case '!': case '?': return close(c);
        case ',': case ';': return Symbol{c, C::Punct};
        case '.': case '/': case '|': case '@': case '"': return ord(c);
        default: break;
    }
    if (c < 0x80) return std::nullopt;  // $ and other ASCII that TeX reserves
    if (c >= 0x3B1 && c <= 0x3C9) return greek(c);
    // A symbol typed as itself gets the class its command has.
    for (const Named& n : kNamed)
        if (n.symbol.ch == c && !n.symbol.big) return n.symbol;
    return ord(c);
}

std::optional<bool> word_operator(std::string_view name) {
    static constexpr std::string_view with_limits[] = {"lim", "max", "min", "sup", "inf", "det"};
    static constexpr std::string_view plain[] = {"sin", "cos", "tan", "log", "ln", "exp"};
    if (std::find(std::begin(with_limits), std::end(with_limits), name) != std::end(with_limits)) return true;
    if (std::find(std::begin(plain), std::end(plain), name) != std::end(plain)) return false;
    return std::nullopt;
}

std::optional<char32_t> delimiter_char(std::string_view s) {
    if (s == ".") return 0;
    if (s == "(" || s == ")" || s == "[" || s == "]" || s == "|" || s == "/") return static_cast<char32_t>(s[0]);
    if (s == "<") return 0x27E8;
    if (s == ">") return 0x27E9;
    if (s == "\\{" || s == "\\lbrace") return '{';
    if (s == "\\}" || s == "\\rbrace") return '}';
    static constexpr std::pair<std::string_view, char32_t> commands[] = {
        {"\\langle", 0x27E8}, {"\\rangle", 0x27E9}, {"\\lfloor", 0x230A}, {"\\rfloor", 0x230B},
        {"\\lceil", 0x2308},  {"\\rceil", 0x2309},  {"\\|", 0x2016},      {"\\Vert", 0x2016},
        {"\\vert", '|'},      {"\\backslash", '\\'}, {"\\uparrow", 0x2191}, {"\\downarrow", 0x2193},
    };
    for (const auto& [name, c] : commands)
        if (s == name) return c;
    return std::nullopt;
}

char32_t styled_char(char32_t c, MathAlphabet alphabet) {
    const bool upper = c >= 'A' && c <= 'Z';
    const bool lower = c >= 'a' && c <= 'z';
    const bool digit = c >= '0' && c <= '9';
    const char32_t i = upper ? c - 'A' : lower ? c - 'a' : digit ? c - '0' : 0;
    switch (alphabet) {
        case MathAlphabet::Roman: return c;
        case MathAlphabet::Italic:
            if (c == 'h') return 0x210E;
            if (upper) return 0x1D434 + i;
            if (lower) return 0x1D44E + i;
            if (c >= 0x3B1 && c <= 0x3C9) return 0x1D6FC + (c - 0x3B1);
            switch (c) {
                case 0x3F5: return 0x1D716;
                case 0x3D1: return 0x1D717;
                case 0x3D5: return 0x1D719;
                case 0x3F1: return 0x1D71A;
                case 0x3D6: return 0x1D71B;
                default: return c;
            }
        case MathAlphabet::Bold:
            if (upper) return 0x1D400 + i;
            if (lower) return 0x1D41A + i;
            if (digit) return 0x1D7CE + i;
            return c;
        case MathAlphabet::DoubleStruck:
            switch (c) {
                case 'C': return 0x2102;
                case 'H': return 0x210D;
                case 'N': return 0x2115;
                case 'P': return 0x2119;
                case 'Q': return 0x211A;
                case 'R': return 0x211D;
                case 'Z': return 0x2124;
                default: break;
            }
            if (upper) return 0x1D538 + i;
            if (lower) return 0x1D552 + i;
            if (digit) return 0x1D7D8 + i;
            return c;
        case MathAlphabet::Calligraphic:
            switch (c) {
                case 'B': return 0x212C;
                case 'E': return 0x2130;
                case 'F': return 0x2131;
                case 'H': return 0x210B;
                case 'I': return 0x2110;
                case 'L': return 0x2112;
                case 'M': return 0x2133;
                case 'R': return 0x211B;
                case 'e': return 0x212F;
                case 'g': return 0x210A;
                case 'o': return 0x2134;
                default: break;
            }
            if (upper) return 0x1D49C + i;
            if (lower) return 0x1D4B6 + i;
            return c;
    }
    return c;
}

}  // namespace tavrik::math

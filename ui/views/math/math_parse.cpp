#include "ui/views/math/math_parse.h"

#include <utility>

#include "shared/utf8.h"

namespace tavrik::math {
namespace {

enum Stop : unsigned {
    kEof = 1,
    kEnd = 2,
    kRight = 4,
    kEndEnv = 8,
    kAlign = 16,
    kRow = 32,
    kBracket = 64,
};

std::string utf8_of(char32_t c) {
    std::string s;
    append_utf8(s, c);
    return s;
}

class Parser {
public:
    explicit Parser(std::string_view text) : ex_(lex_formula(text)) {}

    MathList formula() {
        unsigned why = 0;
        MathList list = parse_list(kEof, why);
        return list;
    }

private:
    struct Depth {
        explicit Depth(Parser& p) : p_(p) {
            if (++p_.depth_ > kMaxGroupDepth) tex_fail("The formula is nested too deeply", p_.where());
        }
        ~Depth() { --p_.depth_; }
        Parser& p_;
    };

    std::size_t where() { return ex_.at_end() ? ex_.end_offset() : ex_.peek().at; }

    void skip_spaces() {
        while (!ex_.at_end() && ex_.peek().kind == TokenKind::Space) ex_.next();
    }

    // Which terminator comes next, 0 when none does.
    unsigned terminator(unsigned allowed) {
        if (ex_.at_end()) return kEof;
        const Token& t = ex_.peek();
        switch (t.kind) {
            case TokenKind::End: return kEnd;
            case TokenKind::Align: return kAlign;
            case TokenKind::Char: return (allowed & kBracket) && t.ch == ']' ? unsigned{kBracket} : 0u;
            case TokenKind::Command:
                if (t.name == "right") return kRight;
                if (t.name == "end") return kEndEnv;
                if (t.name == "\\") return kRow;
                return 0;
            default: return 0;
        }
    }

    [[noreturn]] void misplaced(unsigned stop, unsigned allowed) {
        const std::size_t at = where();
        const bool closed = stop == kEof || stop == kEnd;
        if (allowed & kRight) tex_fail("Missing \\right for a \\left", at);
        if ((allowed & kBracket) && closed) tex_fail("Missing ] for an optional argument", at);
        if ((allowed & kEndEnv) && closed) tex_fail("Missing \\end for a \\begin", at);
        switch (stop) {
            case kEof: tex_fail("Missing } at the end of a group", at);
            case kEnd: tex_fail("Unmatched }", at);
            case kRight: tex_fail("\\right without a matching \\left", at);
            case kEndEnv: tex_fail("\\end without a matching \\begin", at);
            case kAlign: tex_fail("& can only be used in a matrix", at);
            case kRow: tex_fail("\\\\ can only be used in a matrix", at);
            default: tex_fail("Unexpected ]", at);
        }
    }

    MathList parse_list(unsigned allowed, unsigned& why) {
        Depth guard(*this);
        MathList list;
        for (;;) {
            skip_spaces();
            if (const unsigned stop = terminator(allowed)) {
                if (!(stop & allowed)) misplaced(stop, allowed);
                why = stop;
                return list;
            }
            const Token& t = ex_.peek();
            if (t.kind == TokenKind::Sup || t.kind == TokenKind::Sub) {
                const bool up = t.kind == TokenKind::Sup;
                const Token op = ex_.next();
                attach_script(list, up, op);
            } else if (t.kind == TokenKind::Char && t.ch == '\'') {
                const Token op = ex_.next();
                attach_prime(list, op);
            } else {
                parse_atom(list);
            }
        }
    }

    MathNode& script_base(MathList& list) {
        if (list.empty() || list.back().kind == NodeKind::Space) list.push_back(MathNode{NodeKind::Group});
        return list.back();
    }

    void attach_script(MathList& list, bool up, const Token& op) {
        MathNode& base = script_base(list);
        if (up ? base.has_sup : base.has_sub) tex_fail(up ? "Double superscript" : "Double subscript", op.at);
        MathList script = parse_argument(up ? "^" : "_");
        MathNode& again = list.back();  // parse_argument never touches `list`
        (up ? again.sup : again.sub) = std::move(script);
        (up ? again.has_sup : again.has_sub) = true;
    }

    void attach_prime(MathList& list, const Token& op) {
        MathNode& base = script_base(list);
        MathNode prime{NodeKind::Glyph};
        prime.ch = 0x2032;
        if (base.has_sup) {
            for (const MathNode& n : base.sup)
                if (n.kind != NodeKind::Glyph || n.ch != 0x2032) tex_fail("Double superscript", op.at);
        }
        base.has_sup = true;
        base.sup.push_back(std::move(prime));
    }

    // One argument: a braced group or a single atom.
    MathList parse_argument(std::string_view what) {
        skip_spaces();
        const std::string missing = "Missing argument for " + std::string(what.size() == 1 ? "" : "\\") + std::string(what);
        if (ex_.at_end()) tex_fail(missing, ex_.end_offset());
        const Token& t = ex_.peek();
        if (t.kind == TokenKind::Begin) {
            ex_.next();
            unsigned why = 0;
            MathList list = parse_list(kEnd, why);
            ex_.next();
            return list;
        }
        if (terminator(0) || t.kind == TokenKind::Sup || t.kind == TokenKind::Sub) tex_fail(missing, t.at);
        MathList one;
        Depth guard(*this);
        parse_atom(one);
        return one;
    }

    MathNode glyph(const Symbol& s) {
        MathNode n{NodeKind::Glyph};
        n.cls = s.cls;
        n.big = s.big;
        n.limits_default = s.limits;
        const bool digit = s.ch >= '0' && s.ch <= '9';
        if (s.letter)
            n.ch = styled_char(s.ch, alphabet_);
        else if (digit && alphabet_ != MathAlphabet::Italic)
            n.ch = styled_char(s.ch, alphabet_);
        else
            n.ch = s.ch;
        return n;
    }

    std::string read_text_argument(std::string_view command) {
        skip_spaces();
        if (ex_.at_end() || ex_.peek().kind != TokenKind::Begin)
            tex_fail("\\" + std::string(command) + " needs its text in braces", where());
        const Token open = ex_.next();
        std::string out;
        std::size_t depth = 1;
        for (;;) {
            if (ex_.at_end()) tex_fail("Missing } after the text of \\" + std::string(command), open.at);
            const Token t = ex_.next();
            switch (t.kind) {
                case TokenKind::Begin: ++depth; break;
                case TokenKind::End:
                    if (--depth == 0) return out;
                    break;
                case TokenKind::Char: append_utf8(out, t.ch); break;
                case TokenKind::Space:
                case TokenKind::Tie: out += ' '; break;
                case TokenKind::Command:
                    if (t.name.size() == 1 && (t.name == "{" || t.name == "}" || t.name == "%" || t.name == "&" ||
                                               t.name == "#" || t.name == "$" || t.name == "_")) {
                        out += t.name;
                        break;
                    }
                    tex_fail("\\" + t.name + " can't be used inside \\" + std::string(command), t.at);
                default: tex_fail("Only plain text can be inside \\" + std::string(command), t.at);
            }
        }
    }

    char32_t read_delimiter(std::string_view command) {
        skip_spaces();
        if (ex_.at_end()) tex_fail("Missing delimiter after \\" + std::string(command), ex_.end_offset());
        const Token t = ex_.next();
        std::optional<char32_t> d;
        std::string shown;
        if (t.kind == TokenKind::Char) {
            shown = utf8_of(t.ch);
            d = delimiter_char(shown);
        } else if (t.kind == TokenKind::Command) {
            shown = "\\" + t.name;
            d = delimiter_char(shown);
        }
        if (!d) tex_fail(shown.empty() ? "Missing delimiter after \\" + std::string(command)
                                   : shown + " can't be used as a delimiter after \\" + std::string(command),
                     t.at);
        return *d;
    }

    std::string read_environment_name() {
        skip_spaces();
        if (ex_.at_end() || ex_.peek().kind != TokenKind::Begin) tex_fail("Missing environment name", where());
        ex_.next();
        std::string name;
        for (;;) {
            if (ex_.at_end()) tex_fail("Missing } after the environment name", ex_.end_offset());
            const Token t = ex_.next();
            if (t.kind == TokenKind::End) return name;
            if (t.kind != TokenKind::Char) tex_fail("Bad environment name", t.at);
            append_utf8(name, t.ch);
        }
    }

    void parse_matrix(MathList& list, const std::string& env, std::size_t at) {
        MathNode m{NodeKind::Matrix};
        m.cls = AtomClass::Inner;
        if (env == "pmatrix") {
            m.left = '(';
            m.right = ')';
        } else if (env == "cases") {
            m.left = '{';
            m.cases = true;
        } else if (env != "matrix") {
            tex_fail("Unknown environment " + env, at);
        }
        m.rows.emplace_back();
        for (;;) {
            unsigned why = 0;
            MathList cell = parse_list(kAlign | kRow | kEndEnv, why);
            m.rows.back().push_back(std::move(cell));
            const Token t = ex_.next();
            if (why == kAlign) continue;
            if (why == kRow) {
                m.rows.emplace_back();
                continue;
            }
            const std::string end = read_environment_name();
            if (end != env) tex_fail("\\begin{" + env + "} ended by \\end{" + end + "}", t.at);
            break;
        }
        // A row break after the last row makes no empty row.
        if (m.rows.size() > 1 && m.rows.back().size() == 1 && m.rows.back()[0].empty()) m.rows.pop_back();
        list.push_back(std::move(m));
    }

    void parse_atom(MathList& list) {
        const Token t = ex_.next();
        switch (t.kind) {
            case TokenKind::Space: return;
            case TokenKind::Tie: {
                MathNode n{NodeKind::Space};
                n.space = 1.0 / 3.0;
                list.push_back(std::move(n));
                return;
            }
            case TokenKind::Begin: {
                unsigned why = 0;
                MathNode g{NodeKind::Group};
                g.body = parse_list(kEnd, why);
                ex_.next();
                list.push_back(std::move(g));
                return;
            }
            case TokenKind::Param: tex_fail("#" + std::string(1, static_cast<char>(t.ch)) + " outside a \\def", t.at);
            case TokenKind::Char: {
                const std::optional<Symbol> s = char_symbol(t.ch);
                if (!s) tex_fail("Unexpected character " + utf8_of(t.ch), t.at);
                list.push_back(glyph(*s));
                return;
            }
            case TokenKind::Command: command(list, t); return;
            default: tex_fail("Unexpected token", t.at);
        }
    }

    void command(MathList& list, const Token& t) {
        const std::string& name = t.name;
        if (name == "frac") {
            MathNode n{NodeKind::Fraction};
            n.body = parse_argument("frac");
            n.lower = parse_argument("frac");
            list.push_back(std::move(n));
            return;
        }
        if (name == "sqrt") {
            MathNode n{NodeKind::Root};
            skip_spaces();
            if (!ex_.at_end() && ex_.peek().kind == TokenKind::Char && ex_.peek().ch == '[') {
                ex_.next();
                unsigned why = 0;
                n.lower = parse_list(kBracket, why);
                ex_.next();
            }
            n.body = parse_argument("sqrt");
            list.push_back(std::move(n));
            return;
        }
        if (name == "left") {
            MathNode n{NodeKind::Delimited};
            n.cls = AtomClass::Inner;
            n.left = read_delimiter("left");
            unsigned why = 0;
            n.body = parse_list(kRight, why);
            ex_.next();
            n.right = read_delimiter("right");
            list.push_back(std::move(n));
            return;
        }
        if (name == "mathbb" || name == "mathrm" || name == "mathbf" || name == "mathcal") {
            const MathAlphabet saved = alphabet_;
            alphabet_ = name == "mathbb"   ? MathAlphabet::DoubleStruck
                        : name == "mathrm" ? MathAlphabet::Roman
                        : name == "mathbf" ? MathAlphabet::Bold
                                           : MathAlphabet::Calligraphic;
            MathNode n{NodeKind::Group};
            n.body = parse_argument(name);
            alphabet_ = saved;
            list.push_back(std::move(n));
            return;
        }
        if (name == "text") {
            MathNode n{NodeKind::Text};
            n.text = read_text_argument(name);
            list.push_back(std::move(n));
            return;
        }
        if (name == "operatorname") {
            MathNode n{NodeKind::Word};
            n.cls = AtomClass::Op;
            n.text = read_text_argument(name);
            list.push_back(std::move(n));
            return;
        }
        if (const std::optional<bool> limits = word_operator(name)) {
            MathNode n{NodeKind::Word};
            n.cls = AtomClass::Op;
            n.text = name;
            n.limits_default = *limits;
            list.push_back(std::move(n));
            return;
        }
        if (name == "hat" || name == "bar" || name == "vec" || name == "tilde") {
            MathNode n{NodeKind::Accent};
            n.ch = name == "hat" ? 0x302 : name == "bar" ? 0x304 : name == "vec" ? 0x20D7 : 0x303;
            n.body = parse_argument(name);
            list.push_back(std::move(n));
            return;
        }
        if (name == "," || name == ";" || name == "!" || name == "quad") {
            MathNode n{NodeKind::Space};
            n.space = name == "," ? 3.0 / 18 : name == ";" ? 5.0 / 18 : name == "!" ? -3.0 / 18 : 1.0;
            list.push_back(std::move(n));
            return;
        }
        if (name == "limits" || name == "nolimits") {
            if (list.empty() || list.back().cls != AtomClass::Op)
                tex_fail("\\" + name + " must follow an operator", t.at);
            list.back().limits = name == "limits" ? Limits::Above : Limits::Beside;
            return;
        }
        if (name == "begin") {
            const std::string env = read_environment_name();
            parse_matrix(list, env, t.at);
            return;
        }
        if (const std::optional<Symbol> s = command_symbol(name)) {
            list.push_back(glyph(*s));
            return;
        }
        tex_fail("Unknown command \\" + name, t.at);
    }

    Expander ex_;
    std::size_t depth_ = 0;
    MathAlphabet alphabet_ = MathAlphabet::Italic;
};

}  // namespace

std::string ParseFailure::display() const {
    return "Parse error at " + std::to_string(error.at) + ": " + error.message;
}

std::variant<ParsedFormula, ParseFailure> parse_formula(std::string_view text) {
    try {
        Parser p(text);
        return ParsedFormula{p.formula()};
    } catch (const TexFailure& f) {
        return ParseFailure{f.error};
    }
}

}  // namespace tavrik::math

#include "script/parser.h"

#include <algorithm>

#include "shared/utf8.h"

namespace tavrik::script {

namespace {

struct ParseError {};

std::string nesting_text() {
    return "it nests deeper than " + std::to_string(kMaxNesting) + " levels";
}

class Parser {
public:
    Parser(std::string_view text, std::uint32_t source, std::vector<Token> tokens, int depth)
        : text_(text), source_(source), toks_(std::move(tokens)), depth_(depth) {}

    std::optional<Diagnostic> error;

    ParsedFile file() {
        ParsedFile f;
        try {
            check_lex_error();
            while (!at(Tok::End)) f.items.push_back(item());
        } catch (const ParseError&) {
        }
        return f;
    }

    // The expression of a template piece: all of its tokens.
    ExprPtr whole_expr() {
        check_lex_error();
        ExprPtr e = expr();
        if (!at(Tok::End)) fail(peek().span, "expected the end of the ${...} expression");
        return e;
    }

private:
    std::string_view text_;
    std::uint32_t source_;
    std::vector<Token> toks_;
    std::size_t i_ = 0;
    int depth_ = 0;

    struct Depth {
        Parser& p;
        Depth(Parser& parser, Span at) : p(parser) {
            if (++p.depth_ > kMaxNesting) p.fail(at, nesting_text());
        }
        ~Depth() { --p.depth_; }
    };

    [[noreturn]] void fail(Span span, std::string message) {
        if (!error) error = Diagnostic{Severity::Error, span, std::move(message)};
        throw ParseError{};
    }

    void check_lex_error() {
        for (const Token& t : toks_) {
            if (t.kind == Tok::Error) fail(t.span, t.text);
        }
    }

    const Token& peek(std::size_t k = 0) const {
        std::size_t j = std::min(i_ + k, toks_.size() - 1);
        return toks_[j];
    }
    bool at(Tok k) const { return peek().kind == k; }
    bool at_ident(const char* word) const { return at(Tok::Ident) && peek().text == word; }
    const Token& next() {
        const Token& t = toks_[i_];
        if (i_ + 1 < toks_.size()) ++i_;
        return t;
    }
    bool eat(Tok k) {
        if (!at(k)) return false;
        next();
        return true;
    }
    const Token& expect(Tok k, const char* what) {
        if (!at(k)) {
            fail(peek().span, std::string("expected ") + what + ", found " + describe(peek()));
        }
        return next();
    }
    std::string describe(const Token& t) const {
        if (t.kind == Tok::Ident) return "`" + t.text + "`";
        if (t.kind == Tok::End) return "the end";
        const char* n = token_name(t.kind);
        if (t.kind >= Tok::LParen) return std::string("`") + n + "`";
        return n;
    }
    Span prev_span() const { return toks_[i_ > 0 ? i_ - 1 : 0].span; }

    static bool is_keyword(const std::string& s) {
        static const char* words[] = {"fn", "let", "if", "else", "match", "while", "loop", "for",
                                      "in", "break", "continue", "return", "true", "false", "mod",
                                      "use", "pub", "as", "crate", "super", "self", "struct",
                                      "enum", "impl", "async", "await", "yield", "const",
                                      "static", "move", "mut", "ref", "where", "trait", "type"};
        for (const char* w : words) {
            if (s == w) return true;
        }
        return false;
    }

    std::string name(const char* what) {
        if (!at(Tok::Ident) || is_keyword(peek().text)) {
            fail(peek().span, std::string("expected ") + what + ", found " + describe(peek()));
        }
        return next().text;
    }

    static void set_height(Expr& e) {
        int h = 0;
        auto see = [&](const ExprPtr& c) {
            if (c) h = std::max(h, c->height);
        };
        see(e.a);
        see(e.b);
        see(e.c);
        for (const ExprPtr& c : e.list) see(c);
        for (const MatchArm& arm : e.arms) {
            see(arm.guard);
            see(arm.body);
        }
        e.height = h + 1;
    }

    ExprPtr make(ExprKind kind, Span span) {
        auto e = std::make_unique<Expr>();
        e->kind = kind;
        e->span = span;
        return e;
    }
    ExprPtr done(ExprPtr e) {
        set_height(*e);
        if (e->height > kMaxNesting * 2) fail(e->span, nesting_text());
        return e;
    }

    // ---- items ----

    Item item() {
        Item it;
        Span start = peek().span;
        if (at(Tok::Pound)) fail(peek().span, "attributes aren't part of this Rune");
        if (at_ident("pub")) {
            next();
            it.pub = true;
            if (at(Tok::LParen)) fail(peek().span, "pub(...) isn't part of this Rune: write pub");
        }
        if (at_ident("fn")) {
            next();
            it.kind = ItemKind::Fn;
            it.name_span = peek().span;
            it.name = name("a function name");
            expect(Tok::LParen, "(");
            while (!at(Tok::RParen)) {
                it.params.push_back(pattern());
                if (!eat(Tok::Comma)) break;
            }
            expect(Tok::RParen, ")");
            if (at(Tok::Arrow)) fail(peek().span, "scripts don't write return types");
            it.body = block();
            it.span = join(start, prev_span());
            return it;
        }
        if (at_ident("use")) {
            next();
            it.kind = ItemKind::Use;
            std::vector<std::string> prefix;
            use_tree(prefix, it.uses);
            expect(Tok::Semi, ";");
            it.span = join(start, prev_span());
            return it;
        }
        if (at_ident("mod")) {
            next();
            it.kind = ItemKind::Mod;
            it.name_span = peek().span;
            it.name = name("a module name");
            if (eat(Tok::LBrace)) {
                Depth d(*this, it.name_span);
                it.has_body = true;
                while (!at(Tok::RBrace)) {
                    if (at(Tok::End)) fail(peek().span, "expected } to close the module");
                    it.items.push_back(item());
                }
                next();
            } else {
                expect(Tok::Semi, "; or {");
            }
            it.span = join(start, prev_span());
            return it;
        }
        unsupported_item();
        fail(peek().span, "expected an item (fn, use or mod), found " + describe(peek()));
    }

    void unsupported_item() {
        if (!at(Tok::Ident)) return;
        const std::string& w = peek().text;
        if (w == "struct" || w == "enum" || w == "impl" || w == "trait") {
            fail(peek().span, "script " + w + "s aren't part of this Rune; use objects and functions");
        }
        if (w == "async") fail(peek().span, "async functions aren't part of this Rune");
        if (w == "const" || w == "static") {
            fail(peek().span, w + " items aren't part of this Rune; use a function");
        }
        if (w == "let") fail(peek().span, "let belongs inside a function");
    }

    void use_tree(std::vector<std::string>& prefix, std::vector<UseEntry>& out) {
        Depth d(*this, peek().span);
        Span start = peek().span;
        if (eat(Tok::LBrace)) {
            while (!at(Tok::RBrace)) {
                std::size_t keep = prefix.size();
                use_tree(prefix, out);
                prefix.resize(keep);
                if (!eat(Tok::Comma)) break;
            }
            expect(Tok::RBrace, "}");
            return;
        }
        if (at(Tok::Star)) fail(peek().span, "use with * isn't part of this Rune; name the items");
        std::string first = at_ident("self") || at_ident("super") || at_ident("crate")
                                ? next().text
                                : name("a path");
        prefix.push_back(first);
        while (eat(Tok::PathSep)) {
            if (at(Tok::LBrace) || at(Tok::Star)) {
                use_tree(prefix, out);
                return;
            }
            std::string seg = at_ident("self") || at_ident("super") ? next().text : name("a name");
            prefix.push_back(seg);
        }
        UseEntry e;
        e.path = prefix;
        e.alias = prefix.back();
        if (e.alias == "self" && prefix.size() >= 2) {
            e.path.pop_back();
            e.alias = e.path.back();
        }
        if (at_ident("as")) {
            next();
            e.alias = name("a name after as");
        }
        e.span = join(start, prev_span());
        out.push_back(std::move(e));
    }

    // ---- blocks and statements ----

    ExprPtr block() {
        Span start = expect(Tok::LBrace, "{").span;
        Depth d(*this, start);
        ExprPtr blk = make(ExprKind::Block, start);
        while (!at(Tok::RBrace)) {
            if (at(Tok::End)) fail(peek().span, "expected } to close the block");
            if (eat(Tok::Semi)) continue;
            if (at_ident("let")) {
                Span ls = next().span;
                ExprPtr s = make(ExprKind::Let, ls);
                s->pats.push_back(pattern());
                expect(Tok::Eq, "= (a let needs a value)");
                s->a = expr();
                expect(Tok::Semi, "; after the let");
                s->span = join(ls, prev_span());
                blk->list.push_back(done(std::move(s)));
                continue;
            }
            if (at_ident("fn") || at_ident("use") || at_ident("mod") || at_ident("pub")) {
                fail(peek().span, "items inside a function aren't part of this Rune; move it out");
            }
            unsupported_item();
            bool block_like = starts_block_like();
            ExprPtr e = block_like ? block_like_expr() : expr();
            if (block_like && !at(Tok::Semi) && !at(Tok::RBrace) && !at(Tok::Dot) && !at(Tok::Question)) {
                ExprPtr s = make(ExprKind::ExprStmt, e->span);
                s->a = std::move(e);
                blk->list.push_back(done(std::move(s)));
                continue;
            }
            if (block_like && (at(Tok::Dot) || at(Tok::Question))) e = postfix_ops(std::move(e));
            ExprPtr s = make(ExprKind::ExprStmt, e->span);
            s->a = std::move(e);
            s->flag = eat(Tok::Semi);
            if (!s->flag && !at(Tok::RBrace)) {
                fail(peek().span, "expected ; or }, found " + describe(peek()));
            }
            blk->list.push_back(done(std::move(s)));
        }
        blk->span = join(start, next().span);
        return done(std::move(blk));
    }

    bool starts_block_like() const {
        if (at(Tok::LBrace) || at(Tok::Label)) return true;
        if (!at(Tok::Ident)) return false;
        const std::string& w = peek().text;
        return w == "if" || w == "match" || w == "while" || w == "loop" || w == "for";
    }

    ExprPtr block_like_expr() {
        Depth d(*this, peek().span);
        std::string label;
        Span start = peek().span;
        if (at(Tok::Label)) {
            label = next().text;
            expect(Tok::Colon, ": after the label");
            if (!(at_ident("loop") || at_ident("while") || at_ident("for"))) {
                fail(peek().span, "a label goes before loop, while or for");
            }
        }
        if (at(Tok::LBrace)) return block();
        const std::string w = peek().text;
        next();
        if (w == "if") {
            if (at_ident("let")) {
                next();
                ExprPtr e = make(ExprKind::IfLet, start);
                e->pats.push_back(pattern());
                expect(Tok::Eq, "= after the if let pattern");
                e->a = expr_no_block();
                e->b = block();
                if (at_ident("else")) {
                    next();
                    e->c = at_ident("if") ? block_like_expr() : block();
                }
                e->span = join(start, prev_span());
                return done(std::move(e));
            }
            ExprPtr e = make(ExprKind::If, start);
            e->a = expr_no_block();
            e->b = block();
            if (at_ident("else")) {
                next();
                e->c = at_ident("if") ? block_like_expr() : block();
            }
            e->span = join(start, prev_span());
            return done(std::move(e));
        }
        if (w == "match") {
            ExprPtr e = make(ExprKind::Match, start);
            e->a = expr_no_block();
            expect(Tok::LBrace, "{ after the match value");
            while (!at(Tok::RBrace)) {
                MatchArm arm;
                arm.pat = pattern();
                if (at_ident("if")) {
                    next();
                    arm.guard = expr();
                }
                expect(Tok::FatArrow, "=>");
                // A block-like body ends the arm: `{ .. } [a] => ..` is two arms, not an index.
                bool block_body = starts_block_like();
                arm.body = block_body ? block_like_expr() : expr();
                e->arms.push_back(std::move(arm));
                if (!eat(Tok::Comma) && !block_body && !at(Tok::RBrace)) {
                    fail(peek().span, "expected , between match arms");
                }
            }
            next();
            e->span = join(start, prev_span());
            return done(std::move(e));
        }
        if (w == "while") {
            if (at_ident("let")) fail(peek().span, "while let isn't part of this Rune; use loop and match");
            ExprPtr e = make(ExprKind::While, start);
            e->name = label;
            e->a = expr_no_block();
            e->b = block();
            e->span = join(start, prev_span());
            return done(std::move(e));
        }
        if (w == "loop") {
            ExprPtr e = make(ExprKind::Loop, start);
            e->name = label;
            e->b = block();
            e->span = join(start, prev_span());
            return done(std::move(e));
        }
        // for
        ExprPtr e = make(ExprKind::For, start);
        e->name = label;
        e->pats.push_back(pattern());
        if (!at_ident("in")) fail(peek().span, "expected in after the for pattern");
        next();
        e->a = expr_no_block();
        e->b = block();
        e->span = join(start, prev_span());
        return done(std::move(e));
    }

    // ---- expressions ----

    bool no_block_ = false;

    ExprPtr expr_no_block() {
        bool saved = no_block_;
        no_block_ = true;
        ExprPtr e = expr();
        no_block_ = saved;
        return e;
    }

    ExprPtr expr() {
        Depth d(*this, peek().span);
        return assignment();
    }

    ExprPtr assignment() {
        ExprPtr lhs = range();
        Tok op = peek().kind;
        if (op == Tok::Eq) {
            next();
            ExprPtr e = make(ExprKind::Assign, lhs->span);
            e->a = std::move(lhs);
            e->b = expr();
            e->span = join(e->a->span, e->b->span);
            return done(std::move(e));
        }
        if (op >= Tok::PlusEq && op <= Tok::ShrEq) {
            next();
            ExprPtr e = make(ExprKind::CompoundAssign, lhs->span);
            e->op = op;
            e->a = std::move(lhs);
            e->b = expr();
            e->span = join(e->a->span, e->b->span);
            return done(std::move(e));
        }
        return lhs;
    }

    bool can_start_operand() const {
        switch (peek().kind) {
        case Tok::Ident:
            return !(peek().text == "as" || peek().text == "in" || peek().text == "else");
        case Tok::Int: case Tok::Float: case Tok::Str: case Tok::Char: case Tok::Byte:
        case Tok::ByteStr: case Tok::Template: case Tok::LParen: case Tok::LBracket:
        case Tok::HashBrace: case Tok::Minus: case Tok::Bang: case Tok::Pipe: case Tok::OrOr:
        case Tok::Label:
            return true;
        case Tok::LBrace:
            return !no_block_;
        default:
            return false;
        }
    }

    ExprPtr range() {
        if (at(Tok::DotDot) || at(Tok::DotDotEq)) {
            Span s = peek().span;
            bool incl = next().kind == Tok::DotDotEq;
            ExprPtr e = make(ExprKind::Range, s);
            e->flag = incl;
            if (can_start_operand()) {
                e->b = binary(0);
                e->has_end = true;
                e->span = join(s, e->b->span);
            } else if (incl) {
                fail(s, "..= needs an end");
            }
            return done(std::move(e));
        }
        ExprPtr lhs = binary(0);
        if (at(Tok::DotDot) || at(Tok::DotDotEq)) {
            bool incl = next().kind == Tok::DotDotEq;
            ExprPtr e = make(ExprKind::Range, lhs->span);
            e->flag = incl;
            e->has_start = true;
            e->a = std::move(lhs);
            if (can_start_operand()) {
                e->b = binary(0);
                e->has_end = true;
                e->span = join(e->a->span, e->b->span);
            } else if (incl) {
                fail(prev_span(), "..= needs an end");
            } else {
                e->span = join(e->a->span, prev_span());
            }
            return done(std::move(e));
        }
        return lhs;
    }

    static int precedence(Tok k) {
        switch (k) {
        case Tok::OrOr: return 1;
        case Tok::AndAnd: return 2;
        case Tok::EqEq: case Tok::Ne: case Tok::Lt: case Tok::Le: case Tok::Gt: case Tok::Ge: return 3;
        case Tok::Pipe: return 4;
        case Tok::Caret: return 5;
        case Tok::Amp: return 6;
        case Tok::Shl: case Tok::Shr: return 7;
        case Tok::Plus: case Tok::Minus: return 8;
        case Tok::Star: case Tok::Slash: case Tok::Percent: return 9;
        default: return 0;
        }
    }

    ExprPtr binary(int min_prec) {
        ExprPtr lhs = unary();
        while (true) {
            if (at_ident("as")) {
                next();
                ExprPtr e = make(ExprKind::As, lhs->span);
                e->name = name("a number type (i64, f64 or u8)");
                e->a = std::move(lhs);
                e->span = join(e->a->span, prev_span());
                lhs = done(std::move(e));
                continue;
            }
            Tok op = peek().kind;
            int prec = precedence(op);
            if (prec == 0 || prec <= min_prec) break;
            next();
            ExprPtr rhs = binary(prec);
            bool comparison = prec == 3;
            ExprKind kind = op == Tok::AndAnd ? ExprKind::And : op == Tok::OrOr ? ExprKind::Or : ExprKind::Binary;
            ExprPtr e = make(kind, join(lhs->span, rhs->span));
            e->op = op;
            e->a = std::move(lhs);
            e->b = std::move(rhs);
            lhs = done(std::move(e));
            if (comparison && precedence(peek().kind) == 3) {
                fail(peek().span, "comparisons can't be chained; use && between them");
            }
        }
        return lhs;
    }

    ExprPtr unary() {
        if (at(Tok::Minus) || at(Tok::Bang)) {
            Depth d(*this, peek().span);
            Span s = peek().span;
            Tok op = next().kind;
            // A minus before a literal makes a negative literal, so i64::MIN can be written.
            if (op == Tok::Minus && (at(Tok::Int) || at(Tok::Float)) && !literal_has_postfix()) {
                return negative_literal(s);
            }
            ExprPtr e = make(ExprKind::Unary, s);
            e->op = op;
            e->a = unary();
            e->span = join(s, e->a->span);
            return done(std::move(e));
        }
        if (at(Tok::Amp) || at(Tok::Star)) {
            fail(peek().span, "references aren't part of this Rune: values are shared already");
        }
        return postfix_ops(primary());
    }

    [[gnu::noinline]] ExprPtr negative_literal(Span s) {
        {
            {
                const Token& t = next();
                if (t.kind == Tok::Int) {
                    if (t.int_too_big && !(static_cast<std::uint64_t>(t.int_value) == (std::uint64_t{1} << 63))) {
                        fail(join(s, t.span), "this number doesn't fit in 64 bits");
                    }
                    ExprPtr e = make(ExprKind::Int, join(s, t.span));
                    e->int_value = static_cast<std::int64_t>(0 - static_cast<std::uint64_t>(t.int_value));
                    return postfix_ops(done(std::move(e)));
                }
                ExprPtr e = make(ExprKind::Float, join(s, t.span));
                e->float_value = -t.float_value;
                return postfix_ops(done(std::move(e)));
            }
        }
    }

    // `-1.abs()` applies the method to 1 first, as in Rust.
    bool literal_has_postfix() const {
        Tok k = peek(1).kind;
        return k == Tok::Dot || k == Tok::LBracket || k == Tok::Question;
    }

    // ::<Vec<i64>> after a method name: only the first type's name is kept.
    std::string skip_generics() {
        expect(Tok::Lt, "<");
        std::string first;
        int depth = 1;
        while (depth > 0) {
            if (at(Tok::End)) fail(peek().span, "expected > to close the type arguments");
            if (first.empty() && at(Tok::Ident)) first = peek().text;
            Tok k = next().kind;
            if (k == Tok::Lt) ++depth;
            else if (k == Tok::Gt) --depth;
            else if (k == Tok::Shr) depth -= 2;
        }
        return first;
    }

    std::vector<ExprPtr> call_args() {
        std::vector<ExprPtr> args;
        while (!at(Tok::RParen)) {
            bool saved = no_block_;
            no_block_ = false;
            args.push_back(expr());
            no_block_ = saved;
            if (!eat(Tok::Comma)) break;
        }
        expect(Tok::RParen, ") after the arguments");
        return args;
    }

    ExprPtr postfix_ops(ExprPtr e) {
        while (true) {
            if (at(Tok::LParen)) {
                next();
                ExprPtr c = make(ExprKind::Call, e->span);
                c->list = call_args();
                c->a = std::move(e);
                c->span = join(c->a->span, prev_span());
                e = done(std::move(c));
            } else if (at(Tok::Dot)) {
                next();
                if (at(Tok::Int)) {
                    const Token& t = next();
                    if (t.int_too_big || t.int_value > 65535) fail(t.span, "a tuple has at most 65536 fields");
                    ExprPtr c = make(ExprKind::TupleIndex, join(e->span, t.span));
                    c->int_value = t.int_value;
                    c->a = std::move(e);
                    e = done(std::move(c));
                    continue;
                }
                if (at(Tok::Float)) {
                    fail(peek().span, "write tuple fields one at a time: (t.0).1");
                }
                if (at_ident("await")) fail(peek().span, ".await isn't part of this Rune");
                Span ns = peek().span;
                std::string field = name("a field or method name");
                if (at(Tok::PathSep)) {
                    next();
                    field += "::<" + skip_generics() + ">";
                    if (!at(Tok::LParen)) fail(peek().span, "expected ( after the type arguments");
                }
                if (at(Tok::LParen)) {
                    next();
                    ExprPtr c = make(ExprKind::MethodCall, ns);
                    c->name = field;
                    c->list = call_args();
                    c->a = std::move(e);
                    c->span = join(c->a->span, prev_span());
                    e = done(std::move(c));
                } else {
                    ExprPtr c = make(ExprKind::Field, join(e->span, ns));
                    c->name = field;
                    c->a = std::move(e);
                    e = done(std::move(c));
                }
            } else if (at(Tok::LBracket)) {
                next();
                ExprPtr c = make(ExprKind::Index, e->span);
                bool saved = no_block_;
                no_block_ = false;
                c->b = expr();
                no_block_ = saved;
                expect(Tok::RBracket, "]");
                c->a = std::move(e);
                c->span = join(c->a->span, prev_span());
                e = done(std::move(c));
            } else if (at(Tok::Question)) {
                Span s = next().span;
                ExprPtr c = make(ExprKind::Try, join(e->span, s));
                c->a = std::move(e);
                e = done(std::move(c));
            } else {
                return e;
            }
        }
    }

    ExprPtr literal_from(const Token& t) {
        switch (t.kind) {
        case Tok::Int: {
            if (t.int_too_big) fail(t.span, "this number doesn't fit in 64 bits");
            ExprPtr e = make(ExprKind::Int, t.span);
            e->int_value = t.int_value;
            return e;
        }
        case Tok::Float: {
            ExprPtr e = make(ExprKind::Float, t.span);
            e->float_value = t.float_value;
            return e;
        }
        case Tok::Str: {
            ExprPtr e = make(ExprKind::Str, t.span);
            e->name = t.text;
            return e;
        }
        case Tok::ByteStr: {
            ExprPtr e = make(ExprKind::ByteStr, t.span);
            e->name = t.text;
            return e;
        }
        case Tok::Char: {
            ExprPtr e = make(ExprKind::Char, t.span);
            e->char_value = t.char_value;
            return e;
        }
        case Tok::Byte: {
            ExprPtr e = make(ExprKind::Byte, t.span);
            e->int_value = t.int_value;
            return e;
        }
        default:
            return nullptr;
        }
    }

    std::vector<std::string> path_segments(std::vector<Span>& spans) {
        std::vector<std::string> path;
        auto seg = [&] {
            spans.push_back(peek().span);
            if (at_ident("self") || at_ident("super") || at_ident("crate")) return next().text;
            return name("a name");
        };
        path.push_back(seg());
        while (at(Tok::PathSep)) {
            next();
            if (at(Tok::Lt)) fail(peek().span, "type arguments belong after a method name");
            path.push_back(seg());
        }
        return path;
    }

    ExprPtr primary() {
        const Token& t = peek();
        Span s = t.span;
        if (ExprPtr lit = literal_from(t)) {
            next();
            return done(std::move(lit));
        }
        switch (t.kind) {
        case Tok::Template:
            return template_literal(s);
        case Tok::LParen:
            return paren(s);
        case Tok::LBracket:
            return vec_literal(s);
        case Tok::HashBrace:
            return object_literal(s);
        case Tok::Pipe:
        case Tok::OrOr:
            return closure_literal(s);
        case Tok::LBrace:
        case Tok::Label:
            return block_like_expr();
        case Tok::Ident:
            break;
        default:
            expected_expression(s);
        }
        return word_expr(s);
    }

    [[noreturn, gnu::noinline]] void expected_expression(Span s) {
        fail(s, "expected an expression, found " + describe(peek()));
    }

    [[gnu::noinline]] ExprPtr template_literal(Span s) {
        Token tok = next();
        ExprPtr e = make(ExprKind::Template, s);
        for (TemplatePiece& p : tok.pieces) {
            if (!p.is_expr) {
                ExprPtr lit = make(ExprKind::Str, s);
                lit->name = std::move(p.text);
                e->list.push_back(std::move(lit));
                continue;
            }
            Parser sub(text_, source_, lex(text_, source_, p.start, p.end), depth_ + 1);
            ExprPtr inner;
            try {
                inner = sub.whole_expr();
            } catch (const ParseError&) {
            }
            if (sub.error) {
                if (!error) error = sub.error;
                throw ParseError{};
            }
            e->list.push_back(std::move(inner));
        }
        return done(std::move(e));
            }

    [[gnu::noinline]] ExprPtr paren(Span s) {
        next();
        if (eat(Tok::RParen)) return done(make(ExprKind::Unit, join(s, prev_span())));
        bool saved = no_block_;
        no_block_ = false;
        ExprPtr first = expr();
        if (eat(Tok::RParen)) {
            no_block_ = saved;
            return first;
        }
        ExprPtr e = make(ExprKind::Tuple, s);
        e->list.push_back(std::move(first));
        while (eat(Tok::Comma)) {
            if (at(Tok::RParen)) break;
            e->list.push_back(expr());
        }
        no_block_ = saved;
        expect(Tok::RParen, ") or ,");
        e->span = join(s, prev_span());
        return done(std::move(e));
            }

    [[gnu::noinline]] ExprPtr vec_literal(Span s) {
        next();
        bool saved = no_block_;
        no_block_ = false;
        ExprPtr e = make(ExprKind::Vec, s);
        while (!at(Tok::RBracket)) {
            e->list.push_back(expr());
            if (!eat(Tok::Comma)) break;
        }
        no_block_ = saved;
        expect(Tok::RBracket, "] or ,");
        e->span = join(s, prev_span());
        return done(std::move(e));
            }

    [[gnu::noinline]] ExprPtr object_literal(Span s) {
        next();
        bool saved = no_block_;
        no_block_ = false;
        ExprPtr e = make(ExprKind::Object, s);
        while (!at(Tok::RBrace)) {
            Span ks = peek().span;
            std::string key;
            bool is_name = at(Tok::Ident);
            if (at(Tok::Str)) key = next().text;
            else key = name("a key");
            if (eat(Tok::Colon)) {
                e->list.push_back(expr());
            } else if (is_name) {
                ExprPtr var = make(ExprKind::Path, ks);
                var->path = {key};
                var->path_spans = {ks};
                e->list.push_back(done(std::move(var)));
            } else {
                fail(peek().span, "expected : after the key");
            }
            e->keys.push_back(std::move(key));
            if (!eat(Tok::Comma)) break;
        }
        no_block_ = saved;
        expect(Tok::RBrace, "} or ,");
        e->span = join(s, prev_span());
        return done(std::move(e));
            }

    [[gnu::noinline]] ExprPtr closure_literal(Span s) {
        ExprPtr e = make(ExprKind::Closure, s);
        if (next().kind == Tok::Pipe) {
            while (!at(Tok::Pipe)) {
                e->pats.push_back(pattern());
                if (!eat(Tok::Comma)) break;
            }
            expect(Tok::Pipe, "| after the closure's parameters");
        }
        bool saved = no_block_;
        no_block_ = false;
        e->a = expr();
        no_block_ = saved;
        e->span = join(s, e->a->span);
        return done(std::move(e));
            }

    [[gnu::noinline]] ExprPtr word_expr(Span s) {
        const Token& t = peek();
        const std::string& w = t.text;
        if (w == "true" || w == "false") {
            next();
            ExprPtr e = make(ExprKind::Bool, s);
            e->flag = w == "true";
            return done(std::move(e));
        }
        if (w == "if" || w == "match" || w == "while" || w == "loop" || w == "for") return block_like_expr();
        if (w == "return" || w == "break") {
            next();
            ExprPtr e = make(w == "return" ? ExprKind::Return : ExprKind::Break, s);
            if (e->kind == ExprKind::Break && at(Tok::Label)) e->name = next().text;
            if (can_start_operand() && !at(Tok::LBrace)) {
                e->a = expr();
                e->span = join(s, e->a->span);
            } else if (at(Tok::LBrace) && !no_block_) {
                e->a = expr();
                e->span = join(s, e->a->span);
            }
            return done(std::move(e));
        }
        if (w == "continue") {
            next();
            ExprPtr e = make(ExprKind::Continue, s);
            if (at(Tok::Label)) e->name = next().text;
            return done(std::move(e));
        }
        if (w == "async" || w == "await" || w == "yield") fail(s, w + " isn't part of this Rune");
        if (w == "move") fail(s, "closures capture their values already; drop the move");
        if (w == "let") fail(s, "let is a statement: it can't stand inside an expression");
        if (is_keyword(w) && w != "self" && w != "super" && w != "crate") {
            fail(s, "expected an expression, found `" + w + "`");
        }
        ExprPtr e = make(ExprKind::Path, s);
        e->path = path_segments(e->path_spans);
        e->span = join(s, prev_span());
        if (at(Tok::Bang)) fail(peek().span, "macros aren't part of this Rune (no printing either)");
        return done(std::move(e));
    }

    // ---- patterns ----

    ExprPtr pattern_literal() {
        Span s = peek().span;
        if (at(Tok::Minus)) {
            next();
            if (!at(Tok::Int) && !at(Tok::Float)) fail(peek().span, "expected a number after -");
            const Token& t = next();
            if (t.kind == Tok::Int) {
                if (t.int_too_big && static_cast<std::uint64_t>(t.int_value) != (std::uint64_t{1} << 63)) {
                    fail(join(s, t.span), "this number doesn't fit in 64 bits");
                }
                ExprPtr e = make(ExprKind::Int, join(s, t.span));
                e->int_value = static_cast<std::int64_t>(0 - static_cast<std::uint64_t>(t.int_value));
                return e;
            }
            ExprPtr e = make(ExprKind::Float, join(s, t.span));
            e->float_value = -t.float_value;
            return e;
        }
        if (at_ident("true") || at_ident("false")) {
            ExprPtr e = make(ExprKind::Bool, s);
            e->flag = next().text == "true";
            return e;
        }
        ExprPtr lit = literal_from(peek());
        if (lit) next();
        return lit;
    }

    PatPtr pattern() {
        Depth d(*this, peek().span);
        auto p = std::make_unique<Pat>();
        Span s = peek().span;
        p->span = s;
        if (ExprPtr lit = pattern_literal()) {
            if (at(Tok::DotDot) || at(Tok::DotDotEq)) {
                p->kind = PatKind::Range;
                p->inclusive = next().kind == Tok::DotDotEq;
                p->lit = std::move(lit);
                p->hi = pattern_literal();
                if (!p->hi) fail(peek().span, "a range pattern needs its end");
                p->span = join(s, prev_span());
                return p;
            }
            p->kind = PatKind::Lit;
            p->lit = std::move(lit);
            p->span = join(s, prev_span());
            return p;
        }
        auto items = [&](Tok close, const char* closer) {
            while (!at(close)) {
                if (at(Tok::DotDot)) {
                    auto r = std::make_unique<Pat>();
                    r->kind = PatKind::Rest;
                    r->span = next().span;
                    if (p->rest) fail(r->span, "one .. per pattern");
                    p->rest = true;
                    p->items.push_back(std::move(r));
                } else {
                    p->items.push_back(pattern());
                }
                if (!eat(Tok::Comma)) break;
            }
            expect(close, closer);
        };
        if (eat(Tok::LParen)) {
            p->kind = PatKind::Tuple;
            if (eat(Tok::RParen)) {
                p->span = join(s, prev_span());
                return p;
            }
            items(Tok::RParen, ") or ,");
            // (p) is p itself.
            if (p->items.size() == 1 && !p->rest && toks_[i_ - 2].kind != Tok::Comma) {
                PatPtr inner = std::move(p->items[0]);
                return inner;
            }
            p->span = join(s, prev_span());
            return p;
        }
        if (eat(Tok::LBracket)) {
            p->kind = PatKind::Vec;
            items(Tok::RBracket, "] or ,");
            p->span = join(s, prev_span());
            return p;
        }
        if (eat(Tok::HashBrace)) {
            p->kind = PatKind::Object;
            while (!at(Tok::RBrace)) {
                if (at(Tok::DotDot)) {
                    next();
                    p->rest = true;
                    break;
                }
                Span ks = peek().span;
                bool is_name = at(Tok::Ident);
                std::string key = at(Tok::Str) ? next().text : name("a key");
                if (eat(Tok::Colon)) {
                    p->items.push_back(pattern());
                } else if (is_name) {
                    auto b = std::make_unique<Pat>();
                    b->kind = PatKind::Bind;
                    b->name = key;
                    b->span = ks;
                    p->items.push_back(std::move(b));
                } else {
                    fail(peek().span, "expected : after the key");
                }
                p->keys.push_back(std::move(key));
                if (!eat(Tok::Comma)) break;
            }
            expect(Tok::RBrace, "} or ,");
            p->span = join(s, prev_span());
            return p;
        }
        if (!at(Tok::Ident)) fail(s, "expected a pattern, found " + describe(peek()));
        std::vector<Span> spans;
        std::vector<std::string> path = path_segments(spans);
        p->span = join(s, prev_span());
        if (path.size() == 1) {
            const std::string& w = path[0];
            if (w == "_") {
                p->kind = PatKind::Wild;
                return p;
            }
            if (w == "None") {
                p->kind = PatKind::None;
                return p;
            }
            if (w == "Some" || w == "Ok" || w == "Err") {
                p->kind = w == "Some" ? PatKind::Some : w == "Ok" ? PatKind::Ok : PatKind::Err;
                expect(Tok::LParen, "(");
                p->items.push_back(pattern());
                expect(Tok::RParen, ")");
                p->span = join(s, prev_span());
                return p;
            }
            if (at(Tok::LParen)) fail(peek().span, "only Some, Ok and Err take a pattern in parentheses");
            if (w == "mut" || w == "ref") fail(s, w + " isn't part of this Rune: drop it");
            if (is_keyword(w) && w != "self") fail(s, "expected a pattern, found `" + w + "`");
            p->kind = PatKind::Bind;
            p->name = w;
            return p;
        }
        if (at(Tok::LParen)) fail(peek().span, "host variants have no fields to match");
        p->kind = PatKind::Path;
        p->path = std::move(path);
        return p;
    }
};

}  // namespace

ParseResult parse_source(std::string_view text, std::uint32_t source, std::size_t* tokens_before) {
    ParseResult r;
    auto refuse = [&](std::size_t at, std::string message) {
        const auto start = static_cast<std::uint32_t>(std::min(at, text.size()));
        r.error = Diagnostic{Severity::Error, Span{source, start, start}, std::move(message)};
        return std::move(r);
    };
    if (text.size() > kMaxScriptBytes) return refuse(0, "this script is larger than " + std::string(kMaxScriptSizeText));
    if (std::optional<std::size_t> bad = first_invalid_utf8(text))
        return refuse(*bad, "this script isn't UTF-8 text: the byte here can't be read");
    const std::size_t before = tokens_before ? *tokens_before : 0;
    std::vector<Token> tokens = lex(text, source, 0, static_cast<std::uint32_t>(text.size()),
                                    kMaxScriptTokens - std::min(before, kMaxScriptTokens));
    std::size_t counted = before + tokens.size();
    if (tokens_before) *tokens_before = counted;
    if (counted > kMaxScriptTokens)
        return refuse(0, "this script is too long: its files have more than " + std::to_string(kMaxScriptTokens) +
                             " words and signs together");
    Parser p(text, source, std::move(tokens), 0);
    r.file = p.file();
    r.error = p.error;
    return r;
}

}  // namespace tavrik::script

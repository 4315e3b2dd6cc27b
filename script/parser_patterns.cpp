// Patterns.

#include "script/parser_state.h"

namespace tavrik::script {

namespace parsing {

ExprPtr Parser::pattern_literal() {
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

PatPtr Parser::pattern() {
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

}  // namespace parsing

}  // namespace tavrik::script

// The operands of expressions: literals, paths, templates, parentheses, vectors, objects, closures and keyword expressions.

#include "script/parser_state.h"

namespace tavrik::script {

namespace parsing {

ExprPtr Parser::literal_from(const Token& t) {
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

std::vector<std::string> Parser::path_segments(std::vector<Span>& spans) {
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

ExprPtr Parser::primary() {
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

void Parser::expected_expression(Span s) {
    fail(s, "expected an expression, found " + describe(peek()));
}

ExprPtr Parser::template_literal(Span s) {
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
        if (!sub.error && !sub.passed_over.empty()) sub.error = sub.passed_over.front();
        if (sub.error) {
            if (!error) error = sub.error;
            throw ParseError{};
        }
        e->list.push_back(std::move(inner));
    }
    return done(std::move(e));
}

ExprPtr Parser::paren(Span s) {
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

ExprPtr Parser::vec_literal(Span s) {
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

ExprPtr Parser::object_literal(Span s) {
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

ExprPtr Parser::closure_literal(Span s) {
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

ExprPtr Parser::word_expr(Span s) {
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

}  // namespace parsing

}  // namespace tavrik::script

// Expressions by precedence: assignment, ranges, binary and unary operators, calls and other postfix operators.

#include "script/parser_state.h"

namespace tavrik::script {

namespace parsing {

ExprPtr Parser::expr_no_block() {
    bool saved = no_block_;
    no_block_ = true;
    ExprPtr e = expr();
    no_block_ = saved;
    return e;
}

ExprPtr Parser::expr() {
    Depth d(*this, peek().span);
    return assignment();
}

ExprPtr Parser::assignment() {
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

bool Parser::can_start_operand() const {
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

ExprPtr Parser::range() {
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

int Parser::precedence(Tok k) {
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

ExprPtr Parser::binary(int min_prec) {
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

ExprPtr Parser::unary() {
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

ExprPtr Parser::negative_literal(Span s) {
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

bool Parser::literal_has_postfix() const {
    Tok k = peek(1).kind;
    return k == Tok::Dot || k == Tok::LBracket || k == Tok::Question;
}

std::string Parser::skip_generics() {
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

std::vector<ExprPtr> Parser::call_args() {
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

ExprPtr Parser::postfix_ops(ExprPtr e) {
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

}  // namespace parsing

}  // namespace tavrik::script

// Blocks and statements, and the expressions that end in a block.

#include "script/parser_state.h"

namespace tavrik::script {

namespace parsing {

ExprPtr Parser::block() {
    Span start = expect(Tok::LBrace, "{").span;
    Depth d(*this, start);
    ExprPtr blk = make(ExprKind::Block, start);
    while (!at(Tok::RBrace)) {
        if (at(Tok::End)) fail(peek().span, "expected } to close the block");
        try {
            statement_into(*blk);
        } catch (const ParseError&) {
            // Kept, and the block goes on after the statement, so later mistakes are listed too.
            if (error) passed_over.push_back(*std::exchange(error, std::nullopt));
            skip_statement();
        }
    }
    blk->span = join(start, next().span);
    return done(std::move(blk));
}

void Parser::skip_statement() {
    int depth = 0;
    while (!at(Tok::End)) {
        if (depth == 0 && at(Tok::RBrace)) return;
        if (depth == 0 && eat(Tok::Semi)) return;
        if (at(Tok::LBrace) || at(Tok::HashBrace) || at(Tok::LParen) || at(Tok::LBracket)) ++depth;
        else if ((at(Tok::RBrace) || at(Tok::RParen) || at(Tok::RBracket)) && depth > 0) --depth;
        next();
    }
}

void Parser::statement_into(Expr& blk) {
    {
        if (eat(Tok::Semi)) return;
        if (at_ident("let")) {
            Span ls = next().span;
            ExprPtr s = make(ExprKind::Let, ls);
            s->pats.push_back(pattern());
            expect(Tok::Eq, "= (a let needs a value)");
            s->a = expr();
            expect(Tok::Semi, "; after the let");
            s->span = join(ls, prev_span());
            blk.list.push_back(done(std::move(s)));
            return;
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
            blk.list.push_back(done(std::move(s)));
            return;
        }
        if (block_like && (at(Tok::Dot) || at(Tok::Question))) e = postfix_ops(std::move(e));
        ExprPtr s = make(ExprKind::ExprStmt, e->span);
        s->a = std::move(e);
        s->flag = eat(Tok::Semi);
        if (!s->flag && !at(Tok::RBrace)) {
            fail(peek().span, "expected ; or }, found " + describe(peek()));
        }
        blk.list.push_back(done(std::move(s)));
    }
}

bool Parser::starts_block_like() const {
    if (at(Tok::LBrace) || at(Tok::Label)) return true;
    if (!at(Tok::Ident)) return false;
    const std::string& w = peek().text;
    return w == "if" || w == "match" || w == "while" || w == "loop" || w == "for";
}

ExprPtr Parser::block_like_expr() {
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

}  // namespace parsing

}  // namespace tavrik::script

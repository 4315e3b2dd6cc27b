// Items: functions, modules, uses and constants.

#include "script/parser_state.h"

namespace tavrik::script {

namespace parsing {

Item Parser::item() {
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

void Parser::unsupported_item() {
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

void Parser::use_tree(std::vector<std::string>& prefix, std::vector<UseEntry>& out) {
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

}  // namespace parsing

}  // namespace tavrik::script

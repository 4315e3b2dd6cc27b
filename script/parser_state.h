#pragma once
// The parser's state, shared by the files of its grammar: the tokens, where it is in them,
// how deep it nests, and its errors.

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "script/lexer.h"
#include "script/parser.h"

namespace tavrik::script {

namespace parsing {

struct ParseError {};

inline std::string nesting_text() {
    return "it nests deeper than " + std::to_string(kMaxNesting) + " levels";
}

class Parser {
public:
    Parser(std::string_view text, std::uint32_t source, std::vector<Token> tokens, int depth)
        : text_(text), source_(source), toks_(std::move(tokens)), depth_(depth) {}

    std::optional<Diagnostic> error;  // the first of the statement being parsed
    std::vector<Diagnostic> passed_over;  // of statements a block went on after

    // Every statement's and item's error in the order of the file: a statement that fails is
    // passed over to its end, an item that fails to the next line that starts one, so a file's
    // mistakes are listed together.
    ParsedFile file(std::vector<Diagnostic>& errors) {
        ParsedFile f;
        try {
            check_lex_error();
        } catch (const ParseError&) {
            errors.push_back(*error);
            return f;
        }
        while (!at(Tok::End)) {
            const std::size_t start = i_;
            try {
                f.items.push_back(item());
            } catch (const ParseError&) {
                if (error) errors.push_back(*std::exchange(error, std::nullopt));
                if (i_ == start) next();
                while (!at(Tok::End) && !at_item_start()) next();
            }
        }
        errors.insert(errors.end(), passed_over.begin(), passed_over.end());
        std::sort(errors.begin(), errors.end(), [](const Diagnostic& a, const Diagnostic& b) { return a.span.start < b.span.start; });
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
    // A word that begins an item, first on its line.
    bool at_item_start() const {
        const std::uint32_t offset = peek().span.start;
        if (offset != 0 && (offset > text_.size() || text_[offset - 1] != '\n')) return false;
        return at_ident("fn") || at_ident("pub") || at_ident("use") || at_ident("mod") || at_ident("const");
    }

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

    // How deep the compiler recurses into the node. An operator's left operand goes on its
    // chain, which the compiler walks in a loop: a flat `1 + 1 + ... + 1` stays shallow.
    static void set_height(Expr& e) {
        int h = 0;
        auto see = [&](const ExprPtr& c) {
            if (c) h = std::max(h, c->height);
        };
        if (is_operator_chain(e.kind) && e.a) h = e.a->height - 1;
        else see(e.a);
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

    // Items (parser_items.cpp).
    Item item();
    void unsupported_item();
    void use_tree(std::vector<std::string>& prefix, std::vector<UseEntry>& out);

    // Blocks and statements (parser_blocks.cpp).
    ExprPtr block();
    // One statement into the block; skip_statement passes over the rest of one that failed.
    void statement_into(Expr& blk);
    void skip_statement();
    bool starts_block_like() const;
    ExprPtr block_like_expr();

    // Expressions (parser_expressions.cpp) and their operands (parser_primary.cpp).
    bool no_block_ = false;
    ExprPtr expr_no_block();
    ExprPtr expr();
    ExprPtr assignment();
    bool can_start_operand() const;
    ExprPtr range();
    static int precedence(Tok k);
    ExprPtr binary(int min_prec);
    ExprPtr unary();
    [[gnu::noinline]] ExprPtr negative_literal(Span s);

    // `-1.abs()` applies the method to 1 first, as in Rust.
    bool literal_has_postfix() const;

    // ::<Vec<i64>> after a method name: only the first type's name is kept.
    std::string skip_generics();
    std::vector<ExprPtr> call_args();
    ExprPtr postfix_ops(ExprPtr e);
    ExprPtr literal_from(const Token& t);
    std::vector<std::string> path_segments(std::vector<Span>& spans);
    ExprPtr primary();
    [[noreturn, gnu::noinline]] void expected_expression(Span s);
    [[gnu::noinline]] ExprPtr template_literal(Span s);
    [[gnu::noinline]] ExprPtr paren(Span s);
    [[gnu::noinline]] ExprPtr vec_literal(Span s);
    [[gnu::noinline]] ExprPtr object_literal(Span s);
    [[gnu::noinline]] ExprPtr closure_literal(Span s);
    [[gnu::noinline]] ExprPtr word_expr(Span s);

    // Patterns (parser_patterns.cpp).
    ExprPtr pattern_literal();
    PatPtr pattern();
};

}  // namespace parsing

}  // namespace tavrik::script

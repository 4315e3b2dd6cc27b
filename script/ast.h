#pragma once
// The syntax tree of a Rune source, every node with its byte span.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "script/lexer.h"
#include "script/span.h"

namespace tavrik::script {

struct Expr;
struct Pat;
using ExprPtr = std::unique_ptr<Expr>;
using PatPtr = std::unique_ptr<Pat>;

enum class PatKind : std::uint8_t {
    Wild,      // _
    Bind,      // name
    Lit,       // lit (an Expr literal)
    Range,     // lo..hi, lo..=hi (lit / hi)
    Tuple,     // (a, b)
    Vec,       // [a, b, ..]
    Object,    // #{ a, b: p, .. }
    Some, None, Ok, Err,
    Path,      // a variant of a host enumeration: Zone::NoteMenu
    Rest,      // .. inside a vector or tuple pattern
};

struct Pat {
    PatKind kind = PatKind::Wild;
    Span span;
    std::string name;
    std::vector<std::string> path;
    ExprPtr lit, hi;
    bool inclusive = false;
    bool rest = false;  // a .. in a vector, tuple or object pattern
    std::vector<PatPtr> items;
    std::vector<std::string> keys;  // object pattern keys, parallel to items
};

enum class ExprKind : std::uint8_t {
    Unit, Bool, Int, Float, Str, Char, Byte, ByteStr, Template,
    Path, Tuple, Vec, Object,
    Unary, Binary, And, Or, Assign, CompoundAssign, Range, As,
    Call, MethodCall, Field, TupleIndex, Index, Try,
    If, IfLet, Match, While, Loop, For, Block, Closure,
    Return, Break, Continue,
    Let, ExprStmt,  // statements inside a block
};

struct MatchArm {
    PatPtr pat;
    ExprPtr guard;
    ExprPtr body;
};

struct Expr {
    ExprKind kind = ExprKind::Unit;
    Span span;
    Tok op = Tok::End;
    std::string name;  // string value, method, field, label, cast type
    std::vector<std::string> path;
    std::vector<Span> path_spans;
    std::int64_t int_value = 0;
    double float_value = 0;
    char32_t char_value = 0;
    bool flag = false;  // bool value; inclusive range; statement had a semicolon
    bool has_start = false, has_end = false;
    ExprPtr a, b, c;
    std::vector<ExprPtr> list;
    std::vector<std::string> keys;
    std::vector<PatPtr> pats;
    std::vector<MatchArm> arms;
    int height = 1;

    Expr() = default;
    Expr(const Expr&) = delete;
    Expr& operator=(const Expr&) = delete;
    // Left operands can chain far deeper than the rest of the tree nests: they are freed in
    // a loop, not by recursion.
    ~Expr() {
        ExprPtr next = std::move(a);
        while (next) next = std::move(next->a);
    }
};

// A binary operator node: its left operand continues the chain of operators before it.
inline bool is_operator_chain(ExprKind kind) {
    return kind == ExprKind::Binary || kind == ExprKind::And || kind == ExprKind::Or;
}

struct Item;

struct UseEntry {
    std::string alias;
    std::vector<std::string> path;
    Span span;
};

enum class ItemKind : std::uint8_t { Fn, Use, Mod };

struct Item {
    ItemKind kind = ItemKind::Fn;
    Span span;
    Span name_span;
    std::string name;
    bool pub = false;
    // fn
    std::vector<PatPtr> params;
    ExprPtr body;
    // use
    std::vector<UseEntry> uses;
    // mod
    bool has_body = false;
    std::vector<Item> items;
};

struct ParsedFile {
    std::vector<Item> items;
};

}  // namespace tavrik::script

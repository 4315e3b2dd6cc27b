#pragma once
// The compiler's working state, shared by the files of its passes: modules and what their
// names refer to, functions being compiled with their locals, loops and captures.

#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "script/compiler.h"
#include "script/parser.h"

namespace tavrik::script {

namespace compiling {

struct CompileError {};

struct ScriptModule;

struct ItemRef {
    enum Kind { Fn, Mod, Alias } kind = Fn;
    std::int32_t fn = -1;
    ScriptModule* mod = nullptr;
    const UseEntry* use = nullptr;
    bool pub = false;
};

struct ScriptModule {
    std::string name;
    ScriptModule* parent = nullptr;
    std::vector<std::string> path;
    std::map<std::string, ItemRef, std::less<>> items;
    std::uint32_t source = 0;
};

// What a path names.
struct Resolved {
    enum Kind { None, ScriptFn, ScriptMod, HostNs, Native, HostType, Variant } kind = None;
    std::int32_t index = -1;
    std::int32_t variant = -1;
    ScriptModule* mod = nullptr;
    const Namespace* ns = nullptr;
};

struct Local {
    std::string name;
    std::int32_t slot = 0;
    Span span;
    bool used = false;
    bool hidden = false;
};

struct LoopCtx {
    std::string label;
    bool is_loop = false;  // loop (may break with a value)
    std::int32_t result_slot = 0;
    std::int32_t break_height = 0;
    std::int32_t continue_height = 0;
    std::int32_t continue_target = -1;
    std::vector<std::size_t> breaks;
};

struct CaptureRef {
    std::string name;
    bool from_local = true;
    std::int32_t index = 0;
};

struct FnState {
    FnState* parent = nullptr;
    std::int32_t fn = 0;
    std::int32_t height = 0;
    std::vector<Local> locals;
    std::vector<LoopCtx> loops;
    std::vector<CaptureRef> captures;
    ScriptModule* mod = nullptr;
};

struct FnJob {
    const Item* item;
    ScriptModule* mod;
    std::int32_t index;
};

inline Op binary_op(Tok t) {
    switch (t) {
    case Tok::Plus: case Tok::PlusEq: return Op::Add;
    case Tok::Minus: case Tok::MinusEq: return Op::Sub;
    case Tok::Star: case Tok::StarEq: return Op::Mul;
    case Tok::Slash: case Tok::SlashEq: return Op::Div;
    case Tok::Percent: case Tok::PercentEq: return Op::Rem;
    case Tok::Amp: case Tok::AmpEq: return Op::BitAnd;
    case Tok::Pipe: case Tok::PipeEq: return Op::BitOr;
    case Tok::Caret: case Tok::CaretEq: return Op::BitXor;
    case Tok::Shl: case Tok::ShlEq: return Op::Shl;
    case Tok::Shr: case Tok::ShrEq: return Op::Shr;
    case Tok::EqEq: return Op::Eq;
    case Tok::Ne: return Op::Ne;
    case Tok::Lt: return Op::Lt;
    case Tok::Le: return Op::Le;
    case Tok::Gt: return Op::Gt;
    case Tok::Ge: return Op::Ge;
    default: return Op::Nop;
    }
}

inline std::string join_path(const std::vector<std::string>& path, std::size_t n = SIZE_MAX) {
    std::string out;
    for (std::size_t i = 0; i < path.size() && i < n; ++i) {
        if (i) out += "::";
        out += path[i];
    }
    return out;
}

class Compiler {
public:
    Compiler(const Context& ctx, SourceLoader* loader) : ctx_(ctx), loader_(loader) {}

    CompileOutput run(Source main);

private:
    const Context& ctx_;
    SourceLoader* loader_;
    std::shared_ptr<Unit> unit_;
    Sources sources_;
    std::vector<Diagnostic> diags_;
    std::deque<ScriptModule> modules_;
    std::deque<ParsedFile> files_;
    std::vector<FnJob> jobs_;
    ScriptModule* prelude_ = nullptr;
    FnState* fs_ = nullptr;
    std::unordered_map<std::string, std::int32_t> string_ids_;
    std::size_t tokens_ = 0;  // of the script's own sources, for their limit together
    std::set<const UseEntry*> failed_uses_;  // uses that name nothing, each told once

    // Modules, their items and uses (compiler.cpp).
    [[noreturn]] void fail(Span span, std::string message);
    void warn(Span span, std::string message);
    void warn_call(Span span, std::string message);
    ScriptModule* new_module(std::string name, ScriptModule* parent, std::uint32_t source);
    void parse_into(ScriptModule* m, std::uint32_t source, Span at);
    void collect(ScriptModule* m, const std::vector<Item>& items, std::uint32_t source);
    bool publicly_reachable(ScriptModule*) const { return true; }

    // Every use must name something, used or not: a use of a module that isn't installed
    // fails here, at its span, and the functions are still compiled for their own errors.
    void check_uses();
    void register_prelude_methods();

    // What a path names (compiler_names.cpp).
    Resolved from_item(const ItemRef& ref, Span span, int depth);
    Resolved host_root(const std::string& seg);
    Resolved resolve_path(const std::vector<std::string>& path, Span span, ScriptModule* m,
                          bool from_use, int depth = 0);

    // Emitting and locals (compiler_emit.cpp).
    std::int32_t string_id(const std::string& s);
    std::int32_t effect(Op op, std::int32_t a, std::int64_t b);
    std::size_t emit(Op op, Span span, std::int32_t a = 0, std::int64_t b = 0);
    std::size_t emit_float(Span span, double f);
    FunctionCode& cur() const { return unit_->functions[fs_->fn]; }
    std::int32_t here() const { return static_cast<std::int32_t>(cur().code.size()); }
    void patch(std::size_t at) { cur().code[at].a = here(); }

    std::int32_t declare(const std::string& name, Span span, std::int32_t slot, bool hidden = false);
    void end_scope(std::size_t keep);

    struct VarRef {
        bool found = false;
        bool capture = false;
        std::int32_t index = 0;
    };
    VarRef find_var(FnState* f, const std::string& name);

    // Functions (compiler_functions.cpp).
    void compile_fn(const FnJob& job);
    void compile_params(const std::vector<PatPtr>& params);
    void irrefutable(const Pat& p, std::int32_t slot);

    // Patterns (compiler_patterns.cpp).
    void push_literal(const Expr& e);

    // Extracts part of the value in `slot` into a new slot and matches `p` against it.
    void sub_pattern(const Pat& p, std::int32_t slot, Op op, std::int32_t a, std::vector<std::size_t>& fails);
    void pattern(const Pat& p, std::int32_t slot, std::vector<std::size_t>& fails);

    // Expressions (compiler_expressions.cpp) and control flow (compiler_control.cpp).
    // Compiles e, leaving its value on the stack (height + 1).
    void expr(const Expr& e);
    void expr_inner(const Expr& e);
    // A chain of binary operators, e.g. `a + b - c`, walked in a loop down its left operands.
    void operator_chain(const Expr& e);
    std::size_t find_loop(const Expr& e);
    void path_value(const Expr& e);
    void call(const Expr& e);
    bool find_var_quiet(const std::string& name);
    std::int32_t local_slot(const Expr& target);
    void assign(const Expr& e, bool value = true);
    void compound(const Expr& e, bool value = true);
    void match(const Expr& e);
    void loop(const Expr& e);

    // An expression whose value is dropped: assignments push no unit to pop.
    void statement(const Expr& x);

    // A loop's body: its value is dropped, and so are its locals (down to `height`).
    void loop_body(const Expr& e, std::int32_t height);
    void block(const Expr& e);

    // Compiles a block's statements; with `keep_tail` its last expression without a ; stays
    // on the stack (the result says whether there was one).
    bool block_statements(const Expr& e, bool keep_tail);
    // One statement of a block; `tail` keeps its value on the stack.
    void one_statement(const Expr& s, bool tail);
    void closure(const Expr& e);
};

}  // namespace compiling

}  // namespace tavrik::script

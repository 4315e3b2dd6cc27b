// Expressions: values, paths, calls and assignments.

#include "script/compiler_state.h"

namespace tavrik::script {

namespace compiling {

namespace {

// The kind a literal argument is written as; 0 for anything whose kind shows only when it runs.
std::uint16_t literal_arg_kind(const Expr& e) {
    switch (e.kind) {
    case ExprKind::Unit: return arg_kind::Unit;
    case ExprKind::Bool: return arg_kind::Bool;
    case ExprKind::Int: return arg_kind::Int;
    case ExprKind::Float: return arg_kind::Float;
    case ExprKind::Char: return arg_kind::Char;
    case ExprKind::Str: case ExprKind::Template: return arg_kind::Text;
    case ExprKind::Vec: return arg_kind::List;
    case ExprKind::Object: return arg_kind::Object;
    case ExprKind::Closure: return arg_kind::Function;
    default: return 0;
    }
}

}  // namespace

void Compiler::expr(const Expr& e) {
    std::int32_t h = fs_->height;
    expr_inner(e);
    // Diverging expressions (return, break, continue) leave no value: pretend one.
    fs_->height = h + 1;
    if (fs_->height > cur().max_height) cur().max_height = fs_->height;
}

void Compiler::expr_inner(const Expr& e) {
    switch (e.kind) {
    case ExprKind::Unit: emit(Op::PushUnit, e.span); return;
    case ExprKind::Bool: case ExprKind::Int: case ExprKind::Float: case ExprKind::Char:
    case ExprKind::Byte: case ExprKind::Str: case ExprKind::ByteStr:
        push_literal(e);
        return;
    case ExprKind::Template:
        for (const ExprPtr& piece : e.list) expr(*piece);
        emit(Op::Template, e.span, static_cast<std::int32_t>(e.list.size()));
        return;
    case ExprKind::Path: path_value(e); return;
    case ExprKind::Tuple:
        for (const ExprPtr& x : e.list) expr(*x);
        emit(Op::MakeTuple, e.span, static_cast<std::int32_t>(e.list.size()));
        return;
    case ExprKind::Vec:
        for (const ExprPtr& x : e.list) expr(*x);
        emit(Op::MakeVec, e.span, static_cast<std::int32_t>(e.list.size()));
        return;
    case ExprKind::Object: {
        std::set<std::string_view> seen;
        for (std::size_t i = 0; i < e.keys.size(); ++i) {
            if (!seen.insert(e.keys[i]).second) fail(e.list[i]->span, "the key `" + e.keys[i] + "` is given twice");
        }
        for (const ExprPtr& x : e.list) expr(*x);
        unit_->key_lists.push_back(e.keys);
        emit(Op::MakeObject, e.span, static_cast<std::int32_t>(unit_->key_lists.size() - 1),
             static_cast<std::int64_t>(e.keys.size()));
        return;
    }
    case ExprKind::Unary:
        expr(*e.a);
        emit(e.op == Tok::Minus ? Op::Neg : Op::Not, e.span);
        return;
    case ExprKind::Binary:
    case ExprKind::And:
    case ExprKind::Or:
        operator_chain(e);
        return;
    case ExprKind::Assign: assign(e); return;
    case ExprKind::CompoundAssign: compound(e); return;
    case ExprKind::Range: {
        int flags = (e.has_start ? 1 : 0) | (e.has_end ? 2 : 0) | (e.flag ? 4 : 0);
        if (e.has_start) expr(*e.a);
        if (e.has_end) expr(*e.b);
        emit(Op::MakeRange, e.span, flags);
        return;
    }
    case ExprKind::As: {
        expr(*e.a);
        std::int32_t to = e.name == "i64" ? 0 : e.name == "f64" ? 1 : e.name == "u8" ? 2 : -1;
        if (to < 0) fail(e.span, "as converts between i64, f64 and u8, not " + e.name);
        emit(Op::As, e.span, to);
        return;
    }
    case ExprKind::Call: call(e); return;
    case ExprKind::MethodCall:
        expr(*e.a);
        for (const ExprPtr& x : e.list) expr(*x);
        emit(Op::CallMethod, e.span, string_id(e.name), static_cast<std::int64_t>(e.list.size()));
        return;
    case ExprKind::Field:
        expr(*e.a);
        emit(Op::GetField, e.span, string_id(e.name));
        return;
    case ExprKind::TupleIndex:
        expr(*e.a);
        emit(Op::GetTupleIndex, e.span, static_cast<std::int32_t>(e.int_value));
        return;
    case ExprKind::Index:
        expr(*e.a);
        expr(*e.b);
        emit(Op::GetIndex, e.span);
        return;
    case ExprKind::Try:
        expr(*e.a);
        emit(Op::Try, e.span);
        return;
    case ExprKind::If: {
        expr(*e.a);
        std::size_t j = emit(Op::JumpIfFalse, e.a->span);
        std::int32_t h = fs_->height;
        expr(*e.b);
        std::size_t end = emit(Op::Jump, e.span);
        patch(j);
        fs_->height = h;
        if (e.c) expr(*e.c);
        else emit(Op::PushUnit, e.span);
        patch(end);
        return;
    }
    case ExprKind::IfLet: {
        std::int32_t h = fs_->height;
        std::size_t keep = fs_->locals.size();
        expr(*e.a);
        std::int32_t slot = fs_->height - 1;
        declare("", e.a->span, slot, true);
        std::vector<std::size_t> fails;
        pattern(*e.pats[0], slot, fails);
        expr(*e.b);
        emit(Op::Leave, e.span, h);
        end_scope(keep);
        std::size_t end = emit(Op::Jump, e.span);
        for (std::size_t f : fails) patch(f);
        fs_->height = h + 1;
        emit(Op::Truncate, e.span, h);
        if (e.c) expr(*e.c);
        else emit(Op::PushUnit, e.span);
        patch(end);
        return;
    }
    case ExprKind::Match: match(e); return;
    case ExprKind::While: case ExprKind::Loop: case ExprKind::For: loop(e); return;
    case ExprKind::Block: block(e); return;
    case ExprKind::Closure: closure(e); return;
    case ExprKind::Return:
        if (e.a) expr(*e.a);
        else emit(Op::PushUnit, e.span);
        emit(Op::Return, e.span);
        return;
    case ExprKind::Break: {
        std::size_t l = find_loop(e);
        if (e.a) {
            if (!fs_->loops[l].is_loop) fail(e.span, "only loop can break with a value");
            expr(*e.a);
            emit(Op::Store, e.span, fs_->loops[l].result_slot);
        }
        emit(Op::Truncate, e.span, fs_->loops[l].break_height);
        std::size_t j = emit(Op::Jump, e.span);
        fs_->loops[l].breaks.push_back(j);
        return;
    }
    case ExprKind::Continue: {
        std::size_t l = find_loop(e);
        emit(Op::Truncate, e.span, fs_->loops[l].continue_height);
        emit(Op::Jump, e.span, fs_->loops[l].continue_target);
        return;
    }
    case ExprKind::Let:
    case ExprKind::ExprStmt:
        fail(e.span, "a statement can't stand here");
    }
}

void Compiler::operator_chain(const Expr& top) {
    std::vector<const Expr*> chain;
    const Expr* first = &top;
    for (; is_operator_chain(first->kind); first = first->a.get()) chain.push_back(first);
    const std::int32_t h = fs_->height;
    expr(*first);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const Expr& e = **it;
        if (e.kind == ExprKind::Binary) {
            expr(*e.b);
            emit(binary_op(e.op), e.span);
        } else {
            emit(Op::Dup, e.span);
            std::size_t j = emit(e.kind == ExprKind::And ? Op::JumpIfFalse : Op::JumpIfTrue, e.span);
            emit(Op::Pop, e.span);
            expr(*e.b);
            emit(Op::Dup, e.span);
            std::size_t k = emit(Op::JumpIfTrue, e.span);
            patch(k);
            patch(j);
            // Both operands must be booleans: JumpIf* checks them.
        }
        fs_->height = h + 1;
    }
}

void Compiler::path_value(const Expr& e) {
    if (e.path.size() == 1) {
        const std::string& n = e.path[0];
        VarRef v = find_var(fs_, n);
        if (v.found) {
            emit(v.capture ? Op::LoadCapture : Op::Load, e.span, v.index);
            return;
        }
        if (n == "None") {
            emit(Op::PushNone, e.span);
            return;
        }
    }
    Resolved r = resolve_path(e.path, e.span, fs_->mod, false);
    switch (r.kind) {
    case Resolved::ScriptFn: emit(Op::FnRef, e.span, r.index); return;
    case Resolved::Native: emit(Op::NativeRef, e.span, r.index); return;
    case Resolved::Variant: {
        const HostType& t = ctx_.types()[r.index];
        std::int32_t ctor = t.constructors[r.variant];
        if (ctor < 0) fail(e.span, "`" + join_path(e.path) + "` has no constructor");
        emit(Op::CallNative, e.span, ctor, 0);
        return;
    }
    case Resolved::HostType:
        fail(e.span, "`" + join_path(e.path) + "` is a type, not a value; scripts can't build it");
    default:
        fail(e.span, "`" + join_path(e.path) + "` is a module, not a value");
    }
}

void Compiler::call(const Expr& e) {
    const Expr& callee = *e.a;
    std::int64_t argc = static_cast<std::int64_t>(e.list.size());
    if (callee.kind == ExprKind::Path) {
        bool local = callee.path.size() == 1 && find_var_quiet(callee.path[0]);
        if (!local && callee.path.size() == 1) {
            const std::string& n = callee.path[0];
            Op wrap = n == "Some" ? Op::WrapSome : n == "Ok" ? Op::WrapOk : n == "Err" ? Op::WrapErr : Op::Nop;
            if (wrap != Op::Nop) {
                if (argc != 1) fail(e.span, n + " takes 1 argument, not " + std::to_string(argc));
                expr(*e.list[0]);
                emit(wrap, e.span);
                return;
            }
        }
        if (!local) {
            Resolved r = resolve_path(callee.path, callee.span, fs_->mod, false);
            if (r.kind == Resolved::ScriptFn) {
                std::int32_t arity = unit_->functions[r.index].arity;
                if (arity != argc) {
                    fail(e.span, "`" + join_path(callee.path) + "` takes " + std::to_string(arity) +
                                     " argument" + (arity == 1 ? "" : "s") + ", not " + std::to_string(argc));
                }
                for (const ExprPtr& x : e.list) expr(*x);
                emit(Op::CallFn, e.span, r.index, argc);
                return;
            }
            if (r.kind == Resolved::Native) {
                const NativeFunction& f = ctx_.natives()[r.index];
                if (f.arity >= 0 && f.arity != argc) {
                    fail(e.span, "`" + join_path(callee.path) + "` takes " + std::to_string(f.arity) +
                                     " argument" + (f.arity == 1 ? "" : "s") + ", not " + std::to_string(argc) +
                                     (f.signature.empty() ? "" : ": " + join_path(callee.path) + "(" + f.signature + ")"));
                }
                // A literal of a kind the function's declaration doesn't allow: said now, though the
                // function itself decides when it runs.
                for (std::size_t i = 0; i < f.arg_kinds.size() && i < e.list.size(); ++i) {
                    const std::uint16_t written = literal_arg_kind(*e.list[i]);
                    if (written == 0 || (f.arg_kinds[i] & written)) continue;
                    warn_call(e.list[i]->span, "`" + join_path(callee.path) + "` takes " + arg_kinds_text(f.arg_kinds[i]) +
                                              " as its `" + f.arg_names[i] + "` (argument " + std::to_string(i + 1) +
                                              "), not " + arg_kinds_text(written) + ": " + join_path(callee.path) + "(" +
                                              f.signature + ")");
                }
                for (const ExprPtr& x : e.list) expr(*x);
                emit(Op::CallNative, e.span, r.index, argc);
                return;
            }
            if (r.kind == Resolved::Variant) {
                fail(e.span, "`" + join_path(callee.path) + "` has no fields: write it without ()");
            }
        }
    }
    expr(callee);
    for (const ExprPtr& x : e.list) expr(*x);
    emit(Op::Call, e.span, static_cast<std::int32_t>(argc));
}

bool Compiler::find_var_quiet(const std::string& name) {
    for (FnState* f = fs_; f; f = f->parent) {
        for (const Local& l : f->locals) {
            if (!l.hidden && l.name == name) return true;
        }
        for (const CaptureRef& c : f->captures) {
            if (c.name == name) return true;
        }
    }
    return false;
}

std::int32_t Compiler::local_slot(const Expr& target) {
    VarRef v = find_var(fs_, target.path[0]);
    if (!v.found) fail(target.span, "unknown variable `" + target.path[0] + "`");
    if (v.capture) {
        fail(target.span, "a closure can't assign to `" + target.path[0] + "`: it holds a copy of it");
    }
    return v.index;
}

void Compiler::assign(const Expr& e, bool value) {
    const Expr& t = *e.a;
    switch (t.kind) {
    case ExprKind::Path: {
        if (t.path.size() != 1) fail(t.span, "only variables, fields and items can be assigned");
        std::int32_t slot = local_slot(t);
        expr(*e.b);
        emit(Op::Store, e.span, slot);
        break;
    }
    case ExprKind::Field:
        expr(*t.a);
        expr(*e.b);
        emit(Op::SetField, e.span, string_id(t.name));
        break;
    case ExprKind::TupleIndex:
        expr(*t.a);
        expr(*e.b);
        emit(Op::SetTupleIndex, e.span, static_cast<std::int32_t>(t.int_value));
        break;
    case ExprKind::Index:
        expr(*t.a);
        expr(*t.b);
        expr(*e.b);
        emit(Op::SetIndex, e.span);
        break;
    default:
        fail(t.span, "only variables, fields and items can be assigned");
    }
    if (value) emit(Op::PushUnit, e.span);
}

void Compiler::compound(const Expr& e, bool value) {
    const Expr& t = *e.a;
    Op op = binary_op(e.op);
    switch (t.kind) {
    case ExprKind::Path: {
        if (t.path.size() != 1) fail(t.span, "only variables, fields and items can be assigned");
        std::int32_t slot = local_slot(t);
        expr(*e.b);
        emit(Op::CompoundLocal, e.span, slot, static_cast<std::int64_t>(op));
        break;
    }
    case ExprKind::Field:
        expr(*t.a);
        emit(Op::Dup, e.span);
        emit(Op::GetField, e.span, string_id(t.name));
        expr(*e.b);
        emit(op, e.span);
        emit(Op::SetField, e.span, string_id(t.name));
        break;
    case ExprKind::TupleIndex:
        expr(*t.a);
        emit(Op::Dup, e.span);
        emit(Op::GetTupleIndex, e.span, static_cast<std::int32_t>(t.int_value));
        expr(*e.b);
        emit(op, e.span);
        emit(Op::SetTupleIndex, e.span, static_cast<std::int32_t>(t.int_value));
        break;
    case ExprKind::Index:
        expr(*t.a);
        expr(*t.b);
        emit(Op::Dup2, e.span);
        emit(Op::GetIndex, e.span);
        expr(*e.b);
        emit(op, e.span);
        emit(Op::SetIndex, e.span);
        break;
    default:
        fail(t.span, "only variables, fields and items can be assigned");
    }
    if (value) emit(Op::PushUnit, e.span);
}

}  // namespace compiling

}  // namespace tavrik::script

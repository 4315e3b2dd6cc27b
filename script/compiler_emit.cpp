// Emitting instructions, string constants and the stack height; locals and their scopes.

#include "script/compiler_state.h"

namespace tavrik::script {

namespace compiling {

std::int32_t Compiler::string_id(const std::string& s) {
    auto it = string_ids_.find(s);
    if (it != string_ids_.end()) return it->second;
    unit_->strings.push_back(s);
    std::int32_t id = static_cast<std::int32_t>(unit_->strings.size() - 1);
    string_ids_[s] = id;
    return id;
}

std::int32_t Compiler::effect(Op op, std::int32_t a, std::int64_t b) {
    switch (op) {
    case Op::PushUnit: case Op::PushBool: case Op::PushInt: case Op::PushFloat:
    case Op::PushChar: case Op::PushByte: case Op::PushStr: case Op::PushBytes:
    case Op::PushNone: case Op::FnRef: case Op::NativeRef: case Op::Load:
    case Op::LoadCapture: case Op::Dup: case Op::IterNext:
        return 1;
    case Op::Dup2: return 2;
    case Op::Store: case Op::Pop: case Op::Add: case Op::Sub: case Op::Mul: case Op::Div:
    case Op::Rem: case Op::BitAnd: case Op::BitOr: case Op::BitXor: case Op::Shl:
    case Op::Shr: case Op::Eq: case Op::Ne: case Op::Lt: case Op::Le: case Op::Gt:
    case Op::Ge: case Op::JumpIfFalse: case Op::JumpIfTrue: case Op::PatEq:
    case Op::GetIndex: case Op::CompoundLocal:
        return -1;
    case Op::PatRange: case Op::SetField: case Op::SetTupleIndex: return -2;
    case Op::SetIndex: return -3;
    case Op::Call: return -a;
    case Op::CallFn: case Op::CallNative: return 1 - static_cast<std::int32_t>(b);
    case Op::CallMethod: return -static_cast<std::int32_t>(b);
    case Op::MakeVec: case Op::MakeTuple: case Op::Template: return 1 - a;
    case Op::MakeObject: case Op::MakeClosure: return 1 - static_cast<std::int32_t>(b);
    case Op::MakeRange: return 1 - ((a & 1) + ((a >> 1) & 1));
    default:
        return 0;
    }
}

std::size_t Compiler::emit(Op op, Span span, std::int32_t a, std::int64_t b) {
    Ins ins;
    ins.op = op;
    ins.a = a;
    ins.b = b;
    FunctionCode& code = unit_->functions[fs_->fn];
    code.code.push_back(ins);
    code.spans.push_back(span);
    if (op == Op::Leave) fs_->height = a + 1;
    else if (op == Op::Truncate) fs_->height = a;
    else fs_->height += effect(op, a, b);
    if (fs_->height > code.max_height) code.max_height = fs_->height;
    return code.code.size() - 1;
}

std::size_t Compiler::emit_float(Span span, double f) {
    std::size_t at = emit(Op::PushFloat, span);
    cur().code[at].f = f;
    return at;
}

std::int32_t Compiler::declare(const std::string& name, Span span, std::int32_t slot, bool hidden) {
    fs_->locals.push_back({name, slot, span, false, hidden});
    return slot;
}

void Compiler::end_scope(std::size_t keep) {
    for (std::size_t i = keep; i < fs_->locals.size(); ++i) {
        const Local& l = fs_->locals[i];
        if (!l.used && !l.hidden && !l.name.empty() && l.name[0] != '_') {
            warn(l.span, "unused variable `" + l.name + "`");
        }
    }
    fs_->locals.resize(keep);
}

Compiler::VarRef Compiler::find_var(FnState* f, const std::string& name) {
    for (std::size_t i = f->locals.size(); i-- > 0;) {
        if (!f->locals[i].hidden && f->locals[i].name == name) {
            f->locals[i].used = true;
            return {true, false, f->locals[i].slot};
        }
    }
    for (std::size_t i = 0; i < f->captures.size(); ++i) {
        if (f->captures[i].name == name) return {true, true, static_cast<std::int32_t>(i)};
    }
    if (!f->parent) return {};
    VarRef outer = find_var(f->parent, name);
    if (!outer.found) return {};
    f->captures.push_back({name, !outer.capture, outer.index});
    return {true, true, static_cast<std::int32_t>(f->captures.size() - 1)};
}

}  // namespace compiling

}  // namespace tavrik::script

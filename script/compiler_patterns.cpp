// Patterns: literals, bindings and the tests that match a value.

#include "script/compiler_state.h"

namespace tavrik::script {

namespace compiling {

void Compiler::push_literal(const Expr& e) {
    switch (e.kind) {
    case ExprKind::Int: emit(Op::PushInt, e.span, 0, e.int_value); break;
    case ExprKind::Float: emit_float(e.span, e.float_value); break;
    case ExprKind::Bool: emit(Op::PushBool, e.span, e.flag ? 1 : 0); break;
    case ExprKind::Char: emit(Op::PushChar, e.span, static_cast<std::int32_t>(e.char_value)); break;
    case ExprKind::Byte: emit(Op::PushByte, e.span, static_cast<std::int32_t>(e.int_value)); break;
    case ExprKind::Str: emit(Op::PushStr, e.span, string_id(e.name)); break;
    case ExprKind::ByteStr: emit(Op::PushBytes, e.span, string_id(e.name)); break;
    default: fail(e.span, "this literal can't be matched");
    }
}

void Compiler::sub_pattern(const Pat& p, std::int32_t slot, Op op, std::int32_t a, std::vector<std::size_t>& fails) {
    if (p.kind == PatKind::Wild) return;
    emit(Op::Load, p.span, slot);
    emit(op, p.span, a);
    std::int32_t s = fs_->height - 1;
    if (p.kind == PatKind::Bind) {
        declare(p.name, p.span, s);
        return;
    }
    declare("", p.span, s, true);
    pattern(p, s, fails);
}

void Compiler::pattern(const Pat& p, std::int32_t slot, std::vector<std::size_t>& fails) {
    auto test = [&] { fails.push_back(emit(Op::JumpIfFalse, p.span)); };
    switch (p.kind) {
    case PatKind::Wild:
    case PatKind::Rest:
        return;
    case PatKind::Bind:
        emit(Op::Load, p.span, slot);
        declare(p.name, p.span, fs_->height - 1);
        return;
    case PatKind::Lit:
        emit(Op::Load, p.span, slot);
        push_literal(*p.lit);
        emit(Op::PatEq, p.span);
        test();
        return;
    case PatKind::Range:
        emit(Op::Load, p.span, slot);
        push_literal(*p.lit);
        push_literal(*p.hi);
        emit(Op::PatRange, p.span, p.inclusive ? 1 : 0);
        test();
        return;
    case PatKind::Tuple:
    case PatKind::Vec: {
        std::int32_t n = 0;
        for (const PatPtr& it : p.items) n += it->kind == PatKind::Rest ? 0 : 1;
        emit(Op::Load, p.span, slot);
        emit(p.kind == PatKind::Tuple ? Op::PatTuple : Op::PatVec, p.span, n, p.rest ? 1 : 0);
        test();
        bool after_rest = false;
        std::int32_t before = 0;
        for (std::size_t i = 0; i < p.items.size(); ++i) {
            const Pat& it = *p.items[i];
            if (it.kind == PatKind::Rest) {
                after_rest = true;
                continue;
            }
            std::int32_t index = after_rest ? -static_cast<std::int32_t>(p.items.size() - i) : before++;
            sub_pattern(it, slot, Op::ListAt, index, fails);
        }
        return;
    }
    case PatKind::Object: {
        unit_->key_lists.push_back(p.keys);
        emit(Op::Load, p.span, slot);
        emit(Op::PatObject, p.span, static_cast<std::int32_t>(unit_->key_lists.size() - 1), p.rest ? 1 : 0);
        test();
        for (std::size_t i = 0; i < p.items.size(); ++i) {
            sub_pattern(*p.items[i], slot, Op::GetField, string_id(p.keys[i]), fails);
        }
        return;
    }
    case PatKind::Some:
    case PatKind::Ok:
    case PatKind::Err:
        emit(Op::Load, p.span, slot);
        emit(p.kind == PatKind::Some ? Op::PatSome : p.kind == PatKind::Ok ? Op::PatOk : Op::PatErr, p.span);
        test();
        sub_pattern(*p.items[0], slot, Op::Unwrap, 0, fails);
        return;
    case PatKind::None:
        emit(Op::Load, p.span, slot);
        emit(Op::PatNone, p.span);
        test();
        return;
    case PatKind::Path: {
        Resolved r = resolve_path(p.path, p.span, fs_->mod, false);
        if (r.kind != Resolved::Variant) fail(p.span, "`" + join_path(p.path) + "` isn't a variant to match");
        const HostType& t = ctx_.types()[r.index];
        if (!t.variant_test) fail(p.span, "`" + type_path_text(t) + "` can't be matched on");
        emit(Op::Load, p.span, slot);
        emit(Op::PatVariant, p.span, r.index, r.variant);
        test();
        return;
    }
    }
}

}  // namespace compiling

}  // namespace tavrik::script

// Control flow: blocks, statements, loops, match and closures.

#include "script/compiler_state.h"

namespace tavrik::script {

namespace compiling {

std::size_t Compiler::find_loop(const Expr& e) {
    for (std::size_t i = fs_->loops.size(); i-- > 0;) {
        if (e.name.empty() || fs_->loops[i].label == e.name) return i;
    }
    if (!e.name.empty()) fail(e.span, "no loop is labelled '" + e.name);
    fail(e.span, e.kind == ExprKind::Break ? "break outside a loop" : "continue outside a loop");
}

void Compiler::match(const Expr& e) {
    std::int32_t h = fs_->height;
    std::size_t keep = fs_->locals.size();
    expr(*e.a);
    std::int32_t slot = fs_->height - 1;
    declare("", e.a->span, slot, true);
    std::vector<std::size_t> ends;
    for (const MatchArm& arm : e.arms) {
        std::int32_t ha = fs_->height;
        std::size_t arm_keep = fs_->locals.size();
        std::vector<std::size_t> fails;
        pattern(*arm.pat, slot, fails);
        if (arm.guard) {
            expr(*arm.guard);
            fails.push_back(emit(Op::JumpIfFalse, arm.guard->span));
        }
        expr(*arm.body);
        emit(Op::Leave, arm.body->span, h);
        end_scope(arm_keep);
        ends.push_back(emit(Op::Jump, arm.body->span));
        for (std::size_t f : fails) patch(f);
        fs_->height = ha;
        if (!fails.empty()) emit(Op::Truncate, arm.pat->span, ha);
    }
    emit(Op::Fail, e.span, string_id("no arm of the match fits the value"));
    for (std::size_t j : ends) patch(j);
    fs_->locals.resize(keep);
    fs_->height = h + 1;
}

void Compiler::loop(const Expr& e) {
    std::int32_t h = fs_->height;
    std::size_t keep = fs_->locals.size();
    emit(Op::PushUnit, e.span);
    LoopCtx l;
    l.label = e.name;
    l.is_loop = e.kind == ExprKind::Loop;
    l.result_slot = h;
    l.break_height = h + 1;
    if (e.kind == ExprKind::Loop) {
        l.continue_height = h + 1;
        l.continue_target = here();
        fs_->loops.push_back(l);
        loop_body(*e.b, h + 1);
        emit(Op::Jump, e.span, l.continue_target);
    } else if (e.kind == ExprKind::While) {
        l.continue_height = h + 1;
        l.continue_target = here();
        fs_->loops.push_back(l);
        expr(*e.a);
        fs_->loops.back().breaks.push_back(emit(Op::JumpIfFalse, e.a->span));
        loop_body(*e.b, h + 1);
        emit(Op::Jump, e.span, l.continue_target);
    } else {
        expr(*e.a);
        emit(Op::IterInit, e.a->span);
        declare("", e.a->span, h + 1, true);
        l.continue_height = h + 2;
        l.continue_target = here();
        fs_->loops.push_back(l);
        std::size_t next = emit(Op::IterNext, e.span);
        std::size_t item_keep = fs_->locals.size();
        const Pat& p = *e.pats[0];
        if (p.kind == PatKind::Bind) declare(p.name, p.span, h + 2);
        else {
            declare("", p.span, h + 2, true);
            irrefutable(p, h + 2);
        }
        loop_body(*e.b, h + 2);
        end_scope(item_keep);
        emit(Op::Jump, e.span, l.continue_target);
        patch(next);
        fs_->height = h + 2;
        emit(Op::Truncate, e.span, h + 1);
    }
    LoopCtx done = std::move(fs_->loops.back());
    fs_->loops.pop_back();
    for (std::size_t b : done.breaks) patch(b);
    fs_->height = h + 1;
    fs_->locals.resize(keep);
}

void Compiler::statement(const Expr& x) {
    std::int32_t h = fs_->height;
    if (x.kind == ExprKind::Assign) assign(x, false);
    else if (x.kind == ExprKind::CompoundAssign) compound(x, false);
    else {
        expr(x);
        emit(Op::Pop, x.span);
    }
    fs_->height = h;
}

void Compiler::loop_body(const Expr& e, std::int32_t height) {
    std::size_t keep = fs_->locals.size();
    if (e.kind != ExprKind::Block) {
        statement(e);
    } else {
        block_statements(e, false);
    }
    if (fs_->height != height) emit(Op::Truncate, e.span, height);
    end_scope(keep);
}

void Compiler::block(const Expr& e) {
    std::int32_t h = fs_->height;
    std::size_t keep = fs_->locals.size();
    bool has_value = block_statements(e, true);
    if (!has_value) emit(Op::PushUnit, e.span);
    if (fs_->height != h + 1) emit(Op::Leave, e.span, h);
    end_scope(keep);
}

bool Compiler::block_statements(const Expr& e, bool keep_tail) {
    bool has_value = false;
    for (std::size_t i = 0; i < e.list.size(); ++i) {
        const Expr& s = *e.list[i];
        bool last = i + 1 == e.list.size();
        const bool tail = keep_tail && last && !s.flag && s.kind != ExprKind::Let;
        FnState* const at = fs_;
        const std::int32_t height = fs_->height;
        const std::size_t locals = fs_->locals.size();
        const std::size_t loops = fs_->loops.size();
        try {
            one_statement(s, tail);
        } catch (const CompileError&) {
            // A failed statement is passed over so the function's later errors are listed too;
            // with an error the compile gives no code, so only the working state matters.
            fs_ = at;
            fs_->height = height;
            fs_->locals.resize(locals);
            fs_->loops.resize(loops);
            if (s.kind == ExprKind::Let || tail) emit(Op::PushUnit, s.span);
            // Its name stays known, so its uses aren't listed again as naming nothing.
            if (s.kind == ExprKind::Let) {
                const Pat& p = *s.pats[0];
                declare(p.kind == PatKind::Bind ? p.name : "", p.span, fs_->height - 1, p.kind != PatKind::Bind);
                fs_->locals.back().used = true;
            }
        }
        has_value |= tail;
    }
    return has_value;
}

void Compiler::one_statement(const Expr& s, bool tail) {
    if (s.kind == ExprKind::Let) {
        expr(*s.a);
        std::int32_t slot = fs_->height - 1;
        const Pat& p = *s.pats[0];
        if (p.kind == PatKind::Bind) {
            // Declared after its value, so `let x = x + 1` reads the outer x.
            declare(p.name, p.span, slot);
        } else {
            declare("", p.span, slot, true);
            irrefutable(p, slot);
        }
    } else if (tail) {
        expr(*s.a);
    } else {
        statement(*s.a);
    }
}

void Compiler::closure(const Expr& e) {
    std::int32_t index = static_cast<std::int32_t>(unit_->functions.size());
    unit_->functions.emplace_back();
    unit_->functions.back().name = "closure";
    unit_->functions.back().arity = static_cast<std::int32_t>(e.pats.size());
    FnState st;
    st.parent = fs_;
    st.fn = index;
    st.mod = fs_->mod;
    fs_ = &st;
    compile_params(e.pats);
    expr(*e.a);
    emit(Op::Return, e.a->span);
    end_scope(0);
    fs_ = st.parent;
    // FunctionCode addresses move as the vector grows: look it up again.
    unit_->functions[index].captures = static_cast<std::int32_t>(st.captures.size());
    for (const CaptureRef& c : st.captures) emit(c.from_local ? Op::Load : Op::LoadCapture, e.span, c.index);
    emit(Op::MakeClosure, e.span, index, static_cast<std::int64_t>(st.captures.size()));
}

}  // namespace compiling

}  // namespace tavrik::script

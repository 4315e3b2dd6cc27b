// Functions: their parameters and bodies.

#include "script/compiler_state.h"

namespace tavrik::script {

namespace compiling {

void Compiler::compile_fn(const FnJob& job) {
    FnState st;
    st.fn = job.index;
    st.mod = job.mod;
    FnState* saved = fs_;
    fs_ = &st;
    compile_params(job.item->params);
    expr(*job.item->body);
    emit(Op::Return, job.item->body->span);
    end_scope(0);
    fs_ = saved;
}

void Compiler::compile_params(const std::vector<PatPtr>& params) {
    fs_->height = static_cast<std::int32_t>(params.size());
    cur().max_height = fs_->height;
    for (std::size_t i = 0; i < params.size(); ++i) {
        const Pat& p = *params[i];
        if (p.kind == PatKind::Bind) declare(p.name, p.span, static_cast<std::int32_t>(i));
        else declare("", p.span, static_cast<std::int32_t>(i), true);
    }
    for (std::size_t i = 0; i < params.size(); ++i) {
        const Pat& p = *params[i];
        if (p.kind != PatKind::Bind) irrefutable(p, static_cast<std::int32_t>(i));
    }
}

void Compiler::irrefutable(const Pat& p, std::int32_t slot) {
    std::vector<std::size_t> fails;
    pattern(p, slot, fails);
    if (fails.empty()) return;
    std::int32_t h = fs_->height;
    std::size_t ok = emit(Op::Jump, p.span);
    for (std::size_t f : fails) patch(f);
    emit(Op::Fail, p.span, string_id("the value doesn't match the pattern"));
    patch(ok);
    fs_->height = h;
}

}  // namespace compiling

}  // namespace tavrik::script

#include "script/compiler.h"

#include <deque>
#include <set>
#include <unordered_map>

#include "script/parser.h"
#include "script/prelude.h"

namespace tavrik::script {

namespace {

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

Op binary_op(Tok t) {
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

std::string join_path(const std::vector<std::string>& path, std::size_t n = SIZE_MAX) {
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

    CompileOutput run(Source main) {
        CompileOutput out;
        unit_ = std::make_shared<Unit>();
        try {
            ScriptModule* root = new_module("", nullptr, 0);
            sources_.push_back(std::move(main));
            parse_into(root, 0, Span{0, 0, 0});
            prelude_ = new_module("$prelude", nullptr, 0);
            Source prelude{"<prelude>", std::string(prelude_source()), ""};
            sources_.push_back(std::move(prelude));
            unit_->prelude_source = static_cast<std::uint32_t>(sources_.size() - 1);
            parse_into(prelude_, unit_->prelude_source, Span{});
            check_uses();
            for (std::size_t i = 0; i < jobs_.size(); ++i) compile_fn(jobs_[i]);
            register_prelude_methods();
        } catch (const CompileError&) {
        }
        bool failed = false;
        for (const Diagnostic& d : diags_) failed |= d.severity == Severity::Error;
        unit_->sources = sources_;
        out.sources = sources_;
        out.diagnostics = std::move(diags_);
        if (!failed) out.unit = std::move(unit_);
        return out;
    }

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

    [[noreturn]] void fail(Span span, std::string message) {
        diags_.push_back({Severity::Error, span, std::move(message)});
        throw CompileError{};
    }
    void warn(Span span, std::string message) {
        diags_.push_back({Severity::Warning, span, std::move(message)});
    }

    ScriptModule* new_module(std::string name, ScriptModule* parent, std::uint32_t source) {
        modules_.emplace_back();
        ScriptModule* m = &modules_.back();
        m->name = name;
        m->parent = parent;
        if (parent) {
            m->path = parent->path;
            m->path.push_back(name);
        }
        m->source = source;
        return m;
    }

    void parse_into(ScriptModule* m, std::uint32_t source, Span at) {
        (void)at;
        ParseResult r = parse_source(sources_[source].text, source, m == prelude_ ? nullptr : &tokens_);
        if (r.error) {
            diags_.push_back(*r.error);
            throw CompileError{};
        }
        files_.push_back(std::move(r.file));
        collect(m, files_.back().items, source);
    }

    void collect(ScriptModule* m, const std::vector<Item>& items, std::uint32_t source) {
        for (const Item& it : items) {
            if (m->items.count(it.kind == ItemKind::Use ? "" : it.name) && it.kind != ItemKind::Use) {
                fail(it.name_span, "`" + it.name + "` is defined twice in this module");
            }
            switch (it.kind) {
            case ItemKind::Fn: {
                std::int32_t index = static_cast<std::int32_t>(unit_->functions.size());
                unit_->functions.emplace_back();
                FunctionCode& code = unit_->functions.back();
                std::vector<std::string> path = m->path;
                path.push_back(it.name);
                code.name = m == prelude_ ? it.name : join_path(path);
                code.arity = static_cast<std::int32_t>(it.params.size());
                m->items[it.name] = ItemRef{ItemRef::Fn, index, nullptr, nullptr, it.pub};
                if (it.pub && m != prelude_ && publicly_reachable(m)) unit_->pub_functions[join_path(path)] = index;
                jobs_.push_back({&it, m, index});
                break;
            }
            case ItemKind::Mod: {
                if (m->path.size() >= 32) fail(it.name_span, "modules nest at most 32 deep");
                ScriptModule* child = new_module(it.name, m, source);
                m->items[it.name] = ItemRef{ItemRef::Mod, -1, child, nullptr, it.pub};
                if (it.has_body) {
                    collect(child, it.items, source);
                } else {
                    if (!loader_) fail(it.name_span, "this script can't load module files");
                    Result<Source> src = loader_->load(sources_[0].path, child->path);
                    if (!src) fail(it.span, src.error());
                    sources_.push_back(std::move(src).value());
                    std::uint32_t id = static_cast<std::uint32_t>(sources_.size() - 1);
                    child->source = id;
                    parse_into(child, id, it.span);
                }
                break;
            }
            case ItemKind::Use:
                for (const UseEntry& u : it.uses) {
                    if (m->items.count(u.alias)) fail(u.span, "`" + u.alias + "` is defined twice in this module");
                    m->items[u.alias] = ItemRef{ItemRef::Alias, -1, m, &u, it.pub};
                }
                break;
            }
        }
    }

    bool publicly_reachable(ScriptModule*) const { return true; }

    // Every use must name something, used or not: a use of a module that isn't installed
    // fails here, at its span.
    void check_uses() {
        for (ScriptModule& m : modules_) {
            for (const auto& [name, ref] : m.items) {
                if (ref.kind == ItemRef::Alias) resolve_path(ref.use->path, ref.use->span, &m, true);
            }
        }
    }

    void register_prelude_methods() {
        static const std::pair<const char*, Kind> kinds[] = {
            {"Vec", Kind::Vec}, {"String", Kind::String}, {"Object", Kind::Object},
            {"Option", Kind::Option}, {"Result", Kind::Result}, {"Iterator", Kind::Iterator},
            {"Range", Kind::Range}, {"Tuple", Kind::Tuple}};
        for (const auto& [name, ref] : prelude_->items) {
            std::size_t sep = name.find("__");
            if (sep == std::string::npos || ref.kind != ItemRef::Fn) continue;
            std::string type = name.substr(0, sep), method = name.substr(sep + 2);
            for (const auto& [kname, kind] : kinds) {
                if (type == kname) unit_->script_methods[{kind, method}] = ref.fn;
            }
        }
    }

    // ---- name resolution ----

    Resolved from_item(const ItemRef& ref, Span span, int depth) {
        Resolved r;
        if (ref.kind == ItemRef::Fn) {
            r.kind = Resolved::ScriptFn;
            r.index = ref.fn;
        } else if (ref.kind == ItemRef::Mod) {
            r.kind = Resolved::ScriptMod;
            r.mod = ref.mod;
        } else {
            if (depth > 16) fail(span, "these uses name each other in a circle");
            r = resolve_path(ref.use->path, ref.use->span, ref.mod, true, depth + 1);
        }
        return r;
    }

    Resolved host_root(const std::string& seg) {
        Resolved r;
        const Namespace& root = ctx_.root();
        if (auto it = root.modules.find(seg); it != root.modules.end()) {
            r.kind = Resolved::HostNs;
            r.ns = it->second.get();
        } else if (auto f = root.functions.find(seg); f != root.functions.end()) {
            r.kind = Resolved::Native;
            r.index = f->second;
        } else if (auto t = root.types.find(seg); t != root.types.end()) {
            r.kind = Resolved::HostType;
            r.index = t->second;
        }
        return r;
    }

    Resolved resolve_path(const std::vector<std::string>& path, Span span, ScriptModule* m,
                          bool from_use, int depth = 0) {
        Resolved r;
        const std::string& first = path[0];
        ScriptModule* root = &modules_.front();
        if (first == "crate") {
            r.kind = Resolved::ScriptMod;
            r.mod = root;
        } else if (first == "self") {
            r.kind = Resolved::ScriptMod;
            r.mod = m;
        } else if (first == "super") {
            if (!m->parent) fail(span, "the script's root has no super");
            r.kind = Resolved::ScriptMod;
            r.mod = m->parent;
        } else if (auto it = m->items.find(first); it != m->items.end()) {
            r = from_item(it->second, span, depth);
        } else if (!from_use && m != root && root->items.count(first) && false) {
        } else {
            r = host_root(first);
            if (r.kind == Resolved::None && path.size() > 1) {
                fail(span, "`" + first + "` doesn't exist for this script (is its module installed?)");
            }
            if (r.kind == Resolved::None) fail(span, "unknown name `" + first + "`");
        }
        for (std::size_t i = 1; i < path.size(); ++i) {
            const std::string& seg = path[i];
            Resolved next;
            switch (r.kind) {
            case Resolved::ScriptMod:
                if (seg == "super") {
                    if (!r.mod->parent) fail(span, "the script's root has no super");
                    next.kind = Resolved::ScriptMod;
                    next.mod = r.mod->parent;
                } else if (auto it = r.mod->items.find(seg); it != r.mod->items.end()) {
                    next = from_item(it->second, span, depth);
                }
                break;
            case Resolved::HostNs:
                if (auto it = r.ns->modules.find(seg); it != r.ns->modules.end()) {
                    next.kind = Resolved::HostNs;
                    next.ns = it->second.get();
                } else if (auto f = r.ns->functions.find(seg); f != r.ns->functions.end()) {
                    next.kind = Resolved::Native;
                    next.index = f->second;
                } else if (auto t = r.ns->types.find(seg); t != r.ns->types.end()) {
                    next.kind = Resolved::HostType;
                    next.index = t->second;
                }
                if (next.kind == Resolved::None) {
                    fail(span, "`" + join_path(path, i + 1) +
                                   "` doesn't exist for this script (is its module installed?)");
                }
                break;
            case Resolved::HostType: {
                const HostType& t = ctx_.types()[r.index];
                for (std::size_t v = 0; v < t.variants.size(); ++v) {
                    if (t.variants[v] == seg) {
                        next.kind = Resolved::Variant;
                        next.index = r.index;
                        next.variant = static_cast<std::int32_t>(v);
                    }
                }
                if (auto a = t.associated.find(seg); a != t.associated.end()) {
                    next.kind = Resolved::Native;
                    next.index = a->second;
                }
                break;
            }
            default:
                fail(span, "`" + join_path(path, i) + "` has no items");
            }
            if (next.kind == Resolved::None) {
                fail(span, "no item `" + seg + "` in `" + join_path(path, i) + "`");
            }
            r = next;
        }
        return r;
    }

    // ---- emitting ----

    std::int32_t string_id(const std::string& s) {
        auto it = string_ids_.find(s);
        if (it != string_ids_.end()) return it->second;
        unit_->strings.push_back(s);
        std::int32_t id = static_cast<std::int32_t>(unit_->strings.size() - 1);
        string_ids_[s] = id;
        return id;
    }

    std::int32_t effect(Op op, std::int32_t a, std::int64_t b) {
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

    std::size_t emit(Op op, Span span, std::int32_t a = 0, std::int64_t b = 0) {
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
    std::size_t emit_float(Span span, double f) {
        std::size_t at = emit(Op::PushFloat, span);
        cur().code[at].f = f;
        return at;
    }
    FunctionCode& cur() const { return unit_->functions[fs_->fn]; }
    std::int32_t here() const { return static_cast<std::int32_t>(cur().code.size()); }
    void patch(std::size_t at) { cur().code[at].a = here(); }

    // ---- locals ----

    std::int32_t declare(const std::string& name, Span span, std::int32_t slot, bool hidden = false) {
        fs_->locals.push_back({name, slot, span, false, hidden});
        return slot;
    }

    void end_scope(std::size_t keep) {
        for (std::size_t i = keep; i < fs_->locals.size(); ++i) {
            const Local& l = fs_->locals[i];
            if (!l.used && !l.hidden && !l.name.empty() && l.name[0] != '_') {
                warn(l.span, "unused variable `" + l.name + "`");
            }
        }
        fs_->locals.resize(keep);
    }

    struct VarRef {
        bool found = false;
        bool capture = false;
        std::int32_t index = 0;
    };

    VarRef find_var(FnState* f, const std::string& name) {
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

    // ---- functions ----

    void compile_fn(const FnJob& job) {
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

    void compile_params(const std::vector<PatPtr>& params) {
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

    void irrefutable(const Pat& p, std::int32_t slot) {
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

    // ---- patterns ----

    void push_literal(const Expr& e) {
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

    // Extracts part of the value in `slot` into a new slot and matches `p` against it.
    void sub_pattern(const Pat& p, std::int32_t slot, Op op, std::int32_t a, std::vector<std::size_t>& fails) {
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

    void pattern(const Pat& p, std::int32_t slot, std::vector<std::size_t>& fails) {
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

    // ---- expressions ----

    // Compiles e, leaving its value on the stack (height + 1).
    void expr(const Expr& e) {
        std::int32_t h = fs_->height;
        expr_inner(e);
        // Diverging expressions (return, break, continue) leave no value: pretend one.
        fs_->height = h + 1;
        if (fs_->height > cur().max_height) cur().max_height = fs_->height;
    }

    void expr_inner(const Expr& e) {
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
            expr(*e.a);
            expr(*e.b);
            emit(binary_op(e.op), e.span);
            return;
        case ExprKind::And:
        case ExprKind::Or: {
            expr(*e.a);
            emit(Op::Dup, e.span);
            std::size_t j = emit(e.kind == ExprKind::And ? Op::JumpIfFalse : Op::JumpIfTrue, e.span);
            emit(Op::Pop, e.span);
            expr(*e.b);
            emit(Op::Dup, e.span);
            std::size_t k = emit(Op::JumpIfTrue, e.span);
            patch(k);
            patch(j);
            // Both operands must be booleans: JumpIf* checks them.
            return;
        }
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

    std::size_t find_loop(const Expr& e) {
        for (std::size_t i = fs_->loops.size(); i-- > 0;) {
            if (e.name.empty() || fs_->loops[i].label == e.name) return i;
        }
        if (!e.name.empty()) fail(e.span, "no loop is labelled '" + e.name);
        fail(e.span, e.kind == ExprKind::Break ? "break outside a loop" : "continue outside a loop");
    }

    void path_value(const Expr& e) {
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

    void call(const Expr& e) {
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
                                         " argument" + (f.arity == 1 ? "" : "s") + ", not " + std::to_string(argc));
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

    bool find_var_quiet(const std::string& name) {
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

    std::int32_t local_slot(const Expr& target) {
        VarRef v = find_var(fs_, target.path[0]);
        if (!v.found) fail(target.span, "unknown variable `" + target.path[0] + "`");
        if (v.capture) {
            fail(target.span, "a closure can't assign to `" + target.path[0] + "`: it holds a copy of it");
        }
        return v.index;
    }

    void assign(const Expr& e, bool value = true) {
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

    void compound(const Expr& e, bool value = true) {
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

    void match(const Expr& e) {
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

    void loop(const Expr& e) {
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

    // An expression whose value is dropped: assignments push no unit to pop.
    void statement(const Expr& x) {
        std::int32_t h = fs_->height;
        if (x.kind == ExprKind::Assign) assign(x, false);
        else if (x.kind == ExprKind::CompoundAssign) compound(x, false);
        else {
            expr(x);
            emit(Op::Pop, x.span);
        }
        fs_->height = h;
    }

    // A loop's body: its value is dropped, and so are its locals (down to `height`).
    void loop_body(const Expr& e, std::int32_t height) {
        std::size_t keep = fs_->locals.size();
        if (e.kind != ExprKind::Block) {
            statement(e);
        } else {
            block_statements(e, false);
        }
        if (fs_->height != height) emit(Op::Truncate, e.span, height);
        end_scope(keep);
    }

    void block(const Expr& e) {
        std::int32_t h = fs_->height;
        std::size_t keep = fs_->locals.size();
        bool has_value = block_statements(e, true);
        if (!has_value) emit(Op::PushUnit, e.span);
        if (fs_->height != h + 1) emit(Op::Leave, e.span, h);
        end_scope(keep);
    }

    // Compiles a block's statements; with `keep_tail` its last expression without a ; stays
    // on the stack (the result says whether there was one).
    bool block_statements(const Expr& e, bool keep_tail) {
        bool has_value = false;
        for (std::size_t i = 0; i < e.list.size(); ++i) {
            const Expr& s = *e.list[i];
            bool last = i + 1 == e.list.size();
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
                continue;
            }
            if (keep_tail && last && !s.flag) {
                expr(*s.a);
                has_value = true;
            } else {
                statement(*s.a);
            }
        }
        return has_value;
    }

    void closure(const Expr& e) {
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
};

}  // namespace

CompileOutput compile(Source main, const Context& context, SourceLoader* loader) {
    Compiler c(context, loader);
    return c.run(std::move(main));
}

}  // namespace tavrik::script

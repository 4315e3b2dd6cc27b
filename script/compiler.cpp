// Compiling a script: modules, their items and uses, and the entry point.

#include "script/compiler.h"

#include <algorithm>

#include "script/compiler_state.h"
#include "script/prelude.h"

namespace tavrik::script {

namespace compiling {

CompileOutput Compiler::run(Source main) {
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
        // Each function's first error is reported, so that one compile lists them all.
        for (std::size_t i = 0; i < jobs_.size(); ++i) {
            FnState* outer = fs_;
            try {
                compile_fn(jobs_[i]);
            } catch (const CompileError&) {
                fs_ = outer;
            }
        }
        register_prelude_methods();
    } catch (const CompileError&) {
    }
    // In the order of the sources, whatever order the items were met in.
    std::stable_sort(diags_.begin(), diags_.end(), [](const Diagnostic& a, const Diagnostic& b) {
        return a.span.source != b.span.source ? a.span.source < b.span.source : a.span.start < b.span.start;
    });
    bool failed = false;
    for (const Diagnostic& d : diags_) failed |= d.severity == Severity::Error;
    unit_->sources = sources_;
    out.sources = sources_;
    out.diagnostics = std::move(diags_);
    if (!failed) out.unit = std::move(unit_);
    return out;
}

std::size_t tokens_ = 0;  // of the script's own sources, for their limit together

void Compiler::fail(Span span, std::string message) {
    diags_.push_back({Severity::Error, span, std::move(message)});
    throw CompileError{};
}

void Compiler::warn(Span span, std::string message) {
    diags_.push_back({Severity::Warning, span, std::move(message)});
}

void Compiler::warn_call(Span span, std::string message) {
    diags_.push_back({Severity::Warning, span, std::move(message), true});
}

ScriptModule* Compiler::new_module(std::string name, ScriptModule* parent, std::uint32_t source) {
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

void Compiler::parse_into(ScriptModule* m, std::uint32_t source, Span at) {
    (void)at;
    ParseResult r = parse_source(sources_[source].text, source, m == prelude_ ? nullptr : &tokens_);
    if (!r.errors.empty()) {
        diags_.insert(diags_.end(), r.errors.begin(), r.errors.end());
        throw CompileError{};
    }
    files_.push_back(std::move(r.file));
    collect(m, files_.back().items, source);
}

void Compiler::collect(ScriptModule* m, const std::vector<Item>& items, std::uint32_t source) {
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

void Compiler::check_uses() {
    for (ScriptModule& m : modules_) {
        for (const auto& [name, ref] : m.items) {
            if (ref.kind != ItemRef::Alias) continue;
            try {
                resolve_path(ref.use->path, ref.use->span, &m, true);
            } catch (const CompileError&) {
                failed_uses_.insert(ref.use);
            }
        }
    }
}

void Compiler::register_prelude_methods() {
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

}  // namespace compiling

CompileOutput compile(Source main, const Context& context, SourceLoader* loader) {
    compiling::Compiler c(context, loader);
    return c.run(std::move(main));
}

}  // namespace tavrik::script

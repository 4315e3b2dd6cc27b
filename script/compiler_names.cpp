// What a path names: script items, host modules, types and variants.

#include "script/compiler_state.h"

namespace tavrik::script {

namespace compiling {

Resolved Compiler::from_item(const ItemRef& ref, Span span, int depth) {
    Resolved r;
    if (ref.kind == ItemRef::Fn) {
        r.kind = Resolved::ScriptFn;
        r.index = ref.fn;
    } else if (ref.kind == ItemRef::Mod) {
        r.kind = Resolved::ScriptMod;
        r.mod = ref.mod;
    } else {
        // Told once, at the use: what goes through it fails without a word.
        if (failed_uses_.count(ref.use)) throw CompileError{};
        if (depth > 16) fail(span, "these uses name each other in a circle");
        r = resolve_path(ref.use->path, ref.use->span, ref.mod, true, depth + 1);
    }
    return r;
}

Resolved Compiler::host_root(const std::string& seg) {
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

Resolved Compiler::resolve_path(const std::vector<std::string>& path, Span span, ScriptModule* m,
                      bool from_use, int depth) {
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

}  // namespace compiling

}  // namespace tavrik::script

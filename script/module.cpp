#include "script/module.h"

#include <utility>

namespace tavrik::script {

namespace {
std::string qualified_name(const std::vector<std::string>& path) {
    std::string out;
    for (const std::string& p : path) {
        if (!out.empty()) out += "::";
        out += p;
    }
    return out;
}
}  // namespace

std::string type_path_text(const HostType& t) { return qualified_name(t.path); }

std::string arg_kinds_text(std::uint16_t kinds) {
    if (kinds == arg_kind::Any) return "anything";
    static constexpr std::pair<std::uint16_t, const char*> kWords[] = {
        {arg_kind::Text, "text"},       {arg_kind::Int, "an integer"},  {arg_kind::Float, "a float"},
        {arg_kind::Bool, "a bool"},     {arg_kind::List, "a list"},     {arg_kind::Object, "an object"},
        {arg_kind::Function, "a function"}, {arg_kind::Char, "a char"}, {arg_kind::Unit, "()"},
        {arg_kind::Other, "a value of its type"},
    };
    std::vector<const char*> words;
    for (const auto& [bit, word] : kWords)
        if (kinds & bit) words.push_back(word);
    std::string out;
    for (std::size_t i = 0; i < words.size(); ++i)
        out += std::string(i == 0 ? "" : i + 1 == words.size() ? " or " : ", ") + words[i];
    return out;
}

HostType& TypeRef::type() { return module_->types[index_]; }

Result<void> TypeRef::declare_struct(std::vector<std::string> fields) {
    HostType& t = type();
    if (t.shape != TypeShape::Undeclared) {
        return make_error("conflicting declaration of `" + type_path_text(t) + "`: it is declared already");
    }
    t.shape = TypeShape::Struct;
    t.fields = std::move(fields);
    return {};
}

Result<void> TypeRef::declare_enum(std::vector<std::string> variants) {
    HostType& t = type();
    if (t.shape != TypeShape::Undeclared) {
        return make_error("conflicting declaration of `" + type_path_text(t) + "`: it is declared already");
    }
    for (std::size_t i = 0; i < variants.size(); ++i) {
        for (std::size_t j = 0; j < i; ++j) {
            if (variants[i] == variants[j]) {
                return make_error("`" + type_path_text(t) + "` declares the variant " + variants[i] + " twice");
            }
        }
    }
    t.shape = TypeShape::Enum;
    t.variants = std::move(variants);
    t.constructors.assign(t.variants.size(), -1);
    return {};
}

Result<void> TypeRef::field_getter(const std::string& field) {
    HostType& t = type();
    for (const std::string& g : t.getters) {
        if (g == field) return make_error("conflicting getter `" + field + "` of `" + type_path_text(t) + "`");
    }
    t.getters.push_back(field);
    return {};
}

Result<void> TypeRef::variant_test() {
    HostType& t = type();
    if (t.variant_test) return make_error("conflicting variant test of `" + type_path_text(t) + "`");
    t.variant_test = true;
    return {};
}

Result<void> TypeRef::variant_constructor(std::size_t variant) {
    HostType& t = type();
    if (t.shape != TypeShape::Enum || variant >= t.variants.size()) {
        return make_error("`" + type_path_text(t) + "` has no variant number " + std::to_string(variant));
    }
    if (t.constructors[variant] != -1) {
        return make_error("conflicting constructor of `" + type_path_text(t) + "::" + t.variants[variant] + "`");
    }
    t.constructors[variant] = -2;  // made at install time, when the type's number is known
    return {};
}

Result<void> TypeRef::method(NativeFunction f) {
    HostType& t = type();
    if (t.methods.count(f.name)) {
        return make_error("conflicting method `" + f.name + "` of `" + type_path_text(t) + "`");
    }
    std::string name = f.name;
    f.name = t.path.back() + "::" + f.name;
    module_->natives.push_back(std::move(f));
    t.methods[name] = static_cast<std::int32_t>(module_->natives.size() - 1);
    return {};
}

Result<void> TypeRef::associated(NativeFunction f) {
    HostType& t = type();
    if (t.associated.count(f.name)) {
        return make_error("conflicting function `" + f.name + "` of `" + type_path_text(t) + "`");
    }
    std::string name = f.name;
    f.name = t.path.back() + "::" + f.name;
    module_->natives.push_back(std::move(f));
    t.associated[name] = static_cast<std::int32_t>(module_->natives.size() - 1);
    return {};
}

void TypeRef::docs(std::vector<std::string> lines) { type().docs = std::move(lines); }

Result<void> Module::function(NativeFunction f) {
    for (const Entry& e : entries) {
        if (e.name == f.name) return make_error("conflicting function `" + qualified_name(path_) + "::" + f.name + "`");
    }
    std::string name = f.name;
    f.name = (path_.empty() ? "" : path_.back() + "::") + f.name;
    natives.push_back(std::move(f));
    entries.push_back({name, static_cast<std::int32_t>(natives.size() - 1), -1});
    return {};
}

Result<TypeRef> Module::register_type(const std::string& name) {
    for (const Entry& e : entries) {
        if (e.name == name) {
            std::vector<std::string> p = path_;
            p.push_back(name);
            return make_error("conflicting type `" + qualified_name(p) + "`: it is registered already");
        }
    }
    HostType t;
    t.path = path_;
    t.path.push_back(name);
    types.push_back(std::move(t));
    entries.push_back({name, -1, static_cast<std::int32_t>(types.size() - 1)});
    return TypeRef(this, types.size() - 1);
}

Result<TypeRef> Module::enumeration(const std::string& name, std::vector<std::string> variants) {
    Result<TypeRef> t = register_type(name);
    if (!t) return t;
    std::size_t n = variants.size();
    if (auto r = t->variant_test(); !r) return std::move(r).take_error();
    if (auto r = t->declare_enum(std::move(variants)); !r) return std::move(r).take_error();
    for (std::size_t i = 0; i < n; ++i) {
        if (auto r = t->variant_constructor(i); !r) return std::move(r).take_error();
    }
    return t;
}

Context::Context() : kind_methods_(static_cast<std::size_t>(Kind::Host) + 1) {}

std::int32_t Context::type_index(std::string_view path) const {
    auto it = type_by_path_.find(path);
    return it == type_by_path_.end() ? -1 : it->second;
}

std::int32_t Context::builtin_method(Kind kind, std::string_view name) const {
    const auto& m = kind_methods_[static_cast<std::size_t>(kind)];
    auto it = m.find(name);
    return it == m.end() ? -1 : it->second;
}

void Context::add_builtin_method(Kind kind, const std::string& name, NativeFunction f) {
    natives_.push_back(std::move(f));
    kind_methods_[static_cast<std::size_t>(kind)][name] = static_cast<std::int32_t>(natives_.size() - 1);
}

Result<void> Context::install(Module module) {
    Namespace* ns = &root_;
    for (const std::string& part : module.path()) {
        if (ns->functions.count(part) || ns->types.count(part)) {
            return make_error("conflicting module `" + qualified_name(module.path()) + "`: an item has its name");
        }
        auto& slot = ns->modules[part];
        if (!slot) slot = std::make_unique<Namespace>();
        ns = slot.get();
    }
    for (const Module::Entry& e : module.entries) {
        if (ns->functions.count(e.name) || ns->types.count(e.name) || ns->modules.count(e.name)) {
            std::vector<std::string> p = module.path();
            p.push_back(e.name);
            return make_error((e.type >= 0 ? "conflicting type `" : "conflicting function `") + qualified_name(p) + "`");
        }
    }
    std::int32_t native_base = static_cast<std::int32_t>(natives_.size());
    std::int32_t type_base = static_cast<std::int32_t>(types_.size());
    for (NativeFunction& f : module.natives) natives_.push_back(std::move(f));
    for (HostType& t : module.types) {
        for (auto& [name, index] : t.methods) index += native_base;
        for (auto& [name, index] : t.associated) index += native_base;
        std::uint32_t type_number = static_cast<std::uint32_t>(types_.size());
        for (std::size_t v = 0; v < t.constructors.size(); ++v) {
            if (t.constructors[v] != -2) continue;
            NativeFunction ctor;
            ctor.name = t.path.back() + "::" + t.variants[v];
            ctor.arity = 0;
            std::uint32_t variant = static_cast<std::uint32_t>(v);
            ctor.body = [type_number, variant](Vm&, std::span<Value>, Value& out) {
                out = Value::variant(type_number, variant);
                return true;
            };
            natives_.push_back(std::move(ctor));
            t.constructors[v] = static_cast<std::int32_t>(natives_.size() - 1);
        }
        type_by_path_[type_path_text(t)] = static_cast<std::int32_t>(types_.size());
        types_.push_back(std::move(t));
    }
    for (const Module::Entry& e : module.entries) {
        if (e.function >= 0) ns->functions[e.name] = e.function + native_base;
        else ns->types[e.name] = e.type + type_base;
    }
    return {};
}

}  // namespace tavrik::script

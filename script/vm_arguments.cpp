// Type names and the argument checks native functions make, with messages naming the argument.

#include "script/vm.h"

#include <string>
#include <string_view>

namespace tavrik::script {

std::string Vm::type_name(const Value& v) const {
    switch (v.kind()) {
    case Kind::Unit: return "Tuple";
    case Kind::Bool: return "bool";
    case Kind::Byte: return "u8";
    case Kind::Char: return "char";
    case Kind::Int: return "i64";
    case Kind::Float: return "f64";
    case Kind::Variant: return type_path_text(context_->types()[v.variant_type()]);
    case Kind::String: return "String";
    case Kind::Bytes: return "Bytes";
    case Kind::Vec: return "Vec";
    case Kind::Tuple: return "Tuple";
    case Kind::Object: return "Object";
    case Kind::Option: return "Option";
    case Kind::Result: return "Result";
    case Kind::Range: return "Range";
    case Kind::Function: return "Function";
    case Kind::Iterator: return "Iterator";
    case Kind::Host: return type_path_text(context_->types()[as<HostObj>(v)->type]);
    }
    return "?";
}

std::string Vm::a_type(const Value& v) const {
    std::string name = type_name(v);
    bool vowel = std::string_view("aeiouAEIOU").find(name[0]) != std::string_view::npos || name == "f64";
    return (vowel ? "an " : "a ") + name;
}

bool Vm::arg_error(std::span<Value> args, std::size_t i, const char* expected) {
    std::string fn = current_native_ ? current_native_->name : "this function";
    std::string what = "argument " + std::to_string(i + 1);
    if (current_native_ && i < current_native_->arg_names.size()) {
        what = "`" + current_native_->arg_names[i] + "` (" + what + ")";
    }
    return fail(ErrorKind::Type, "`" + fn + "` takes " + expected + " as its " + what + ", not " +
                                     (i < args.size() ? a_type(args[i]) : std::string("a missing value")));
}

bool Vm::arg_int(std::span<Value> args, std::size_t i, std::int64_t& out) {
    if (i >= args.size() || args[i].kind() != Kind::Int) return arg_error(args, i, "an i64");
    out = args[i].as_int();
    return true;
}

bool Vm::arg_float(std::span<Value> args, std::size_t i, double& out) {
    if (i < args.size() && args[i].kind() == Kind::Float) {
        out = args[i].as_float();
        return true;
    }
    if (i < args.size() && args[i].kind() == Kind::Int) {
        out = static_cast<double>(args[i].as_int());
        return true;
    }
    return arg_error(args, i, "an f64");
}

bool Vm::arg_string(std::span<Value> args, std::size_t i, std::string_view& out) {
    if (i >= args.size() || args[i].kind() != Kind::String) return arg_error(args, i, "a String");
    out = as<StringObj>(args[i])->s;
    return true;
}

bool Vm::arg_kind(std::span<Value> args, std::size_t i, Kind kind) {
    if (i < args.size() && args[i].kind() == kind) return true;
    switch (kind) {
    case Kind::Vec: return arg_error(args, i, "a Vec");
    case Kind::Object: return arg_error(args, i, "an Object");
    case Kind::Function: return arg_error(args, i, "a function");
    case Kind::Char: return arg_error(args, i, "a char");
    case Kind::Bool: return arg_error(args, i, "a bool");
    default: return arg_error(args, i, "another kind of value");
    }
}

}  // namespace tavrik::script

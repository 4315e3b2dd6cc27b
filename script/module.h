#pragma once
// Registration of host modules with the script engine. A Module is built by the host
// (functions with their argument names and documentation lines, host object types with fields,
// getters and methods, and enumerations), then installed into a Context; the compiler resolves
// script paths against the installed modules, so a path into a module that was not installed
// is a compile error.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "shared/result.h"
#include "script/value.h"

namespace tavrik::script {

class Vm;

// A native function: reads its arguments (the receiver first for a method) and either sets
// `out` and returns true, or reports an error through the Vm (vm.fail...) and returns false.
using NativeBody = std::function<bool(Vm& vm, std::span<Value> args, Value& out)>;

// The kinds of value an argument may be given as, a set of bits; `Other` stands for what no
// literal writes (a handle, an enumeration's value, bytes).
namespace arg_kind {
inline constexpr std::uint16_t Unit = 1, Bool = 2, Int = 4, Float = 8, Text = 16, Char = 32, List = 64,
                               Object = 128, Function = 256, Other = 512;
inline constexpr std::uint16_t Any = 0xFFFF;
}  // namespace arg_kind

// "text", "an integer or a float": the kinds as the reference and compile errors name them.
std::string arg_kinds_text(std::uint16_t kinds);

struct NativeFunction {
    std::string name;                    // as messages name it: "views::panel", "Key::is_letter"
    std::vector<std::string> arg_names;  // the receiver first for a method
    std::vector<std::string> docs;
    int arity = 0;  // checked before the body runs; -1 takes any number
    NativeBody body;
    // Declared by the plugin reference: each argument's kinds (arg_kind bits) and the signature
    // as it writes it ("target: text, text: text, items: list"). The compiler refuses a literal
    // argument of another kind; empty when undeclared.
    std::vector<std::uint16_t> arg_kinds;
    std::string signature;
};

enum class TypeShape : std::uint8_t { Undeclared, Struct, Enum };

struct HostType {
    std::vector<std::string> path;  // "tavrik", "views", "Panel"
    std::vector<std::string> docs;
    TypeShape shape = TypeShape::Undeclared;
    std::vector<std::string> fields;    // a struct's fields, in declared order
    std::vector<std::string> getters;   // the fields a script may read
    std::vector<std::string> variants;  // an enumeration's variants, in order
    std::vector<std::int32_t> constructors;  // native index per variant, -1 for none
    bool variant_test = false;          // IS_VARIANT: a match can name its variants
    std::map<std::string, std::int32_t, std::less<>> methods;     // -> native index
    std::map<std::string, std::int32_t, std::less<>> associated;  // Type::f -> native index
};

std::string type_path_text(const HostType& t);

class Module;

// A handle on a type being registered in a module.
class TypeRef {
public:
    TypeRef(Module* module, std::size_t index) : module_(module), index_(index) {}
    // Declares the type as a structure with these fields; a second declaration is the
    // conflicting-declaration error.
    Result<void> declare_struct(std::vector<std::string> fields);
    Result<void> declare_enum(std::vector<std::string> variants);
    // A getter lets scripts read one declared field.
    Result<void> field_getter(const std::string& field);
    // The variant test: `match` arms that name the type's variants.
    Result<void> variant_test();
    // A zero-argument constructor for one variant: writing Type::Variant makes the value.
    Result<void> variant_constructor(std::size_t variant);
    Result<void> method(NativeFunction f);
    Result<void> associated(NativeFunction f);
    void docs(std::vector<std::string> lines);
    HostType& type();

private:
    Module* module_;
    std::size_t index_;
};

class Module {
public:
    explicit Module(std::vector<std::string> path) : path_(std::move(path)) {}

    const std::vector<std::string>& path() const { return path_; }

    // A function of the module; a second function of one name is a conflict.
    Result<void> function(NativeFunction f);
    // Records a type under the module; a type of that name twice is the conflicting-type
    // error, and nothing is registered.
    Result<TypeRef> register_type(const std::string& name);
    // Registers an enumeration in the four steps a script needs: the variant test, the
    // declaration, and one constructor per variant.
    Result<TypeRef> enumeration(const std::string& name, std::vector<std::string> variants);

    struct Entry {
        std::string name;
        std::int32_t function = -1;  // into natives
        std::int32_t type = -1;      // into types
    };
    std::vector<NativeFunction> natives;
    std::vector<HostType> types;
    std::vector<Entry> entries;

private:
    friend class TypeRef;
    std::vector<std::string> path_;
};

// Everything installed for one compile and its runs: the natives and types of every module,
// and the namespace tree the compiler resolves paths in. Shared read-only once built.
struct Namespace {
    std::map<std::string, std::unique_ptr<Namespace>, std::less<>> modules;
    std::map<std::string, std::int32_t, std::less<>> functions;  // -> native index
    std::map<std::string, std::int32_t, std::less<>> types;      // -> type index
};

class Context {
public:
    Context();
    // Installs a module; its path may extend one installed before (tavrik, then tavrik::views).
    Result<void> install(Module module);

    const std::vector<NativeFunction>& natives() const { return natives_; }
    const std::vector<HostType>& types() const { return types_; }
    const Namespace& root() const { return root_; }
    std::int32_t type_index(std::string_view path) const;

    // Built-in methods of the value kinds: kind -> name -> native index.
    std::int32_t builtin_method(Kind kind, std::string_view name) const;
    void add_builtin_method(Kind kind, const std::string& name, NativeFunction f);

private:
    std::vector<NativeFunction> natives_;
    std::vector<HostType> types_;
    Namespace root_;
    std::map<std::string, std::int32_t, std::less<>> type_by_path_;
    std::vector<std::map<std::string, std::int32_t, std::less<>>> kind_methods_;
};

// The context with the engine's default modules (no standard input or output).
std::shared_ptr<Context> default_context();
void install_default_modules(Context& context);

}  // namespace tavrik::script

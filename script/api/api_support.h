#pragma once
// Small pieces every script API module is made of: module functions (no argument names, no
// documentation), methods with theirs, the failure a binding raises with a text, and the
// option and result values bindings hand back.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/value/value.h"
#include "script/module.h"
#include "script/object_types.h"
#include "script/vm.h"
#include "shared/result.h"

namespace tavrik::script::api {

// A module function; the module puts its own name before it in messages.
NativeFunction module_fn(std::string name, int arity, NativeBody body);
// A method with its argument names (`self` first) and documentation lines; each line that
// isn't empty is stored after one space, as a doc comment keeps it.
NativeFunction method_fn(std::string name, std::vector<std::string> args,
                         std::vector<std::string> docs, NativeBody body);
// A body that stops the call with "“module::name” isn't in this build".
NativeBody not_built_body(std::string what);

// Stops the running call with this text; always false.
bool raise(Vm& vm, std::string text);
// A failing Result raised, or nothing.
bool raise_if(Vm& vm, const Result<void>& r);

// The unit value, for a function that returns nothing; always true.
bool nothing(Value& out);

bool make_some(Vm& vm, Value inner, Value& out);
// Ok holding `inner`, or Err holding it.
bool make_result(Vm& vm, bool ok, Value inner, Value& out);
bool make_text(Vm& vm, std::string_view text, Value& out);
// Some with the data as a script value, or None.
bool optional_data(Vm& vm, const std::optional<PlainData>& data, Value& out);
bool data_out(Vm& vm, const PlainData& data, Value& out);

// A function value (a named function or a closure); otherwise the engine's type error.
bool arg_function(Vm& vm, std::span<Value> args, std::size_t i);

// The handle of this type at args[i] (a method's `self`); nullptr with the engine's type error.
HostObj* arg_handle(Vm& vm, std::span<Value> args, std::size_t i, ObjectType type);
// A text field of a handle.
std::string_view handle_text(const HostObj* handle, std::size_t field);

// Items that are all texts, in order; nothing at the first that isn't.
std::optional<std::vector<std::string>> collect_texts(const ValueList& items);

// “text”, as failure texts quote what a script gave.
std::string curly(std::string_view text);

}  // namespace tavrik::script::api

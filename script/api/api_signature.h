#pragma once
// The signatures the plugin reference writes ("target: text, text: text, items: list") read
// into argument names and kinds, and laid onto the API's functions when it is built: the
// engine's argument errors then use the reference's names, and the compiler refuses a literal
// argument of a kind the reference doesn't allow. One table, api_docs.cpp, says both.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "script/module.h"
#include "shared/result.h"

namespace tavrik::script::api {

struct ArgSpec {
    std::string name;
    std::uint16_t kinds = arg_kind::Any;  // arg_kind bits
    int handler_arity = -1;               // a function's arguments, "fn(target, path)": 2
};

// The arguments of one signature, or the first word it doesn't know.
Result<std::vector<ArgSpec>> parse_signature(std::string_view args);

// Gives every function the reference describes its argument names, kinds and signature.
void lay_signatures(std::vector<Module>& modules);

}  // namespace tavrik::script::api

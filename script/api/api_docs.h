#pragma once
// The descriptions the plugin author's reference keeps beside the script API it is made from:
// each function's arguments, result and behaviour, each event's fields, each type's account and
// example, and each manifest key's meaning and example. A test holds them against the API.

#include <string_view>
#include <vector>

namespace tavrik::script::api {

// One function as the reference describes it.
struct FunctionDoc {
    std::string_view name;    // "notes::read"
    std::string_view args;    // "path: text, text: text"; empty for none
    std::string_view result;  // "Option<Note>"
    std::string_view about;   // what it does and the errors it raises
};

struct EventDoc {
    std::string_view variant;  // "NoteSaved"
    std::string_view payload;  // the fields of the value a handler gets, beside `name`
};

// A type as the reference describes it beside its methods: what it is and a whole script using it.
struct TypeDoc {
    std::string_view name;     // "views::Panel"
    std::string_view about;    // empty: the type's own documentation lines
    std::string_view example;  // a script that compiles with every permission, its methods used
};

struct ManifestDoc {
    std::string_view key;      // "net"
    std::string_view about;
    std::string_view example;  // TOML, read back by the manifest reader in a test
};

const std::vector<FunctionDoc>& function_docs();
const std::vector<EventDoc>& event_docs();
const std::vector<TypeDoc>& type_docs();
const std::vector<ManifestDoc>& manifest_docs();

}  // namespace tavrik::script::api

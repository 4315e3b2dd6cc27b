#include "script/api/api_signature.h"

#include <map>
#include <optional>

#include "script/api/api_docs.h"

namespace tavrik::script::api {

namespace {

std::string_view signature_trimmed(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

// Parts split at `sep` outside brackets: "fn(a, b), x" gives "fn(a, b)" and " x".
std::vector<std::string_view> split_signature(std::string_view text, std::string_view sep) {
    std::vector<std::string_view> out;
    int depth = 0;
    std::size_t from = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '(' || c == '<') ++depth;
        else if (c == ')' || c == '>') --depth;
        else if (depth == 0 && text.substr(i, sep.size()) == sep) {
            out.push_back(text.substr(from, i - from));
            from = i + sep.size();
            i = from - 1;
        }
    }
    out.push_back(text.substr(from));
    return out;
}

// One kind word: "text", "list<text>", "fn(target, path)", "Icon" (an enumeration's value).
std::optional<std::uint16_t> signature_word_kinds(std::string_view word, int& handler_arity) {
    namespace k = arg_kind;
    static const std::map<std::string_view, std::uint16_t, std::less<>> kWords = {
        {"text", k::Text}, {"integer", k::Int}, {"float", k::Float}, {"number", k::Int | k::Float}, {"bool", k::Bool},
        {"list", k::List}, {"point", k::List}, {"object", k::Object}, {"any", k::Any}, {"bytes", k::Other}, {"unit", k::Unit},
    };
    if (auto it = kWords.find(word); it != kWords.end()) return it->second;
    if (word.starts_with("list<")) return k::List;
    if (word.starts_with("Option<")) return k::Any;
    if (word.starts_with("fn(") && word.ends_with(")")) {
        const std::string_view inside = signature_trimmed(word.substr(3, word.size() - 4));
        handler_arity = inside.empty() ? 0 : static_cast<int>(split_signature(inside, ",").size());
        return k::Function;
    }
    if (word == "fn") return k::Function;
    // A type of the API's own, such as Icon or Event: written as its value, never a literal.
    if (!word.empty() && word.front() >= 'A' && word.front() <= 'Z' &&
        word.find_first_of(" <(") == std::string_view::npos)
        return k::Other;
    return std::nullopt;
}

}  // namespace

Result<std::vector<ArgSpec>> parse_signature(std::string_view args) {
    std::vector<ArgSpec> out;
    if (signature_trimmed(args).empty()) return out;
    for (std::string_view part : split_signature(args, ",")) {
        part = signature_trimmed(part);
        const std::size_t colon = part.find(':');
        if (colon == std::string_view::npos) return make_error("“" + std::string(part) + "” has no kind");
        ArgSpec spec;
        spec.name = std::string(signature_trimmed(part.substr(0, colon)));
        spec.kinds = 0;
        for (std::string_view word : split_signature(signature_trimmed(part.substr(colon + 1)), " or ")) {
            std::optional<std::uint16_t> kinds = signature_word_kinds(signature_trimmed(word), spec.handler_arity);
            if (!kinds) return make_error("“" + std::string(signature_trimmed(word)) + "” isn't a kind the reference knows");
            spec.kinds |= *kinds;
        }
        out.push_back(std::move(spec));
    }
    return out;
}

void lay_signatures(std::vector<Module>& modules) {
    struct Laid {
        std::vector<std::string> names;
        std::vector<std::uint16_t> kinds;
        std::string signature;
    };
    static const std::map<std::string, Laid, std::less<>> kByName = [] {
        std::map<std::string, Laid, std::less<>> table;
        for (const FunctionDoc& d : function_docs()) {
            Result<std::vector<ArgSpec>> args = parse_signature(d.args);
            if (!args) continue;  // the reference's test names it
            Laid laid;
            laid.signature = std::string(d.args);
            for (const ArgSpec& a : *args) {
                laid.names.push_back(a.name);
                laid.kinds.push_back(a.kinds);
            }
            table.emplace(std::string(d.name), std::move(laid));
        }
        return table;
    }();
    for (Module& m : modules) {
        for (const Module::Entry& e : m.entries) {
            if (e.function < 0) continue;
            NativeFunction& f = m.natives[static_cast<std::size_t>(e.function)];
            auto it = kByName.find(f.name);
            if (it == kByName.end() || (f.arity >= 0 && static_cast<std::size_t>(f.arity) != it->second.kinds.size()))
                continue;
            f.arg_names = it->second.names;
            f.arg_kinds = it->second.kinds;
            f.signature = it->second.signature;
        }
    }
}

}  // namespace tavrik::script::api

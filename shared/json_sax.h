#pragma once
// One strict pass of nlohmann's SAX reader, shared by the JSON readers built on it: the text
// holds one value, with only blanks, tabs, line feeds and carriage returns around it; no
// comments. A handler builds what it wants and fails by returning false after noting why.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace tavrik {

// nlohmann's message without its "[json.exception.parse_error.101] " tag.
std::string json_error_text(const nlohmann::detail::exception& e);

// Runs `sax` over `text`; on failure `error` holds the handler's own reason when it set one,
// else the parser's.
template <typename Sax>
bool run_json_sax(std::string_view text, Sax& sax, std::string& error) {
    bool ok = false;
    try {
        ok = nlohmann::json::sax_parse(text.begin(), text.end(), &sax,
                                       nlohmann::json::input_format_t::json,
                                       /*strict=*/true, /*ignore_comments=*/false);
    } catch (const nlohmann::json::exception& e) {
        if (error.empty()) error = json_error_text(e);
    }
    if (!ok && error.empty()) error = "unreadable JSON";
    return ok;
}

// The value types a SAX handler's callbacks take.
struct JsonSaxTypes {
    using number_integer_t = nlohmann::json::number_integer_t;
    using number_unsigned_t = nlohmann::json::number_unsigned_t;
    using number_float_t = nlohmann::json::number_float_t;
    using string_t = nlohmann::json::string_t;
    using binary_t = nlohmann::json::binary_t;
};

// What every tree built on the SAX reader shares: the root, the open containers, the nesting
// limit and the first failure. `Derived` says where the next value goes (`slot()`).
template <typename Derived, typename Node>
class JsonSaxStack : public JsonSaxTypes {
public:

    Node root;
    std::string error;

    bool binary(binary_t&) { return fail("binary values aren't JSON"); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
        return fail(json_error_text(e));
    }

protected:
    // At most `most_open` containers open at once; one more fails with `too_deep`.
    JsonSaxStack(std::size_t most_open, std::string too_deep) : most_open_(most_open), too_deep_(std::move(too_deep)) {}

    std::vector<Node*> stack_;

    bool fail(std::string message) {
        if (error.empty()) error = std::move(message);
        return false;
    }
    bool place(Node v) {
        *static_cast<Derived*>(this)->slot() = std::move(v);
        return true;
    }
    bool open(Node container) {
        if (stack_.size() >= most_open_) return fail(too_deep_);
        Node* at = static_cast<Derived*>(this)->slot();
        *at = std::move(container);
        stack_.push_back(at);
        return true;
    }
    bool close() {
        stack_.pop_back();
        return true;
    }
    // For containers a handler reads without opening them: fails past the limit as open does.
    bool within_depth(std::size_t open_now) { return open_now < most_open_ || fail(too_deep_); }

private:
    std::size_t most_open_;
    std::string too_deep_;
};

}  // namespace tavrik

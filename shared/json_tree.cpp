#include "shared/json_tree.h"

#include "shared/json_sax.h"

namespace tavrik {
namespace {

class TreeBuilder : public JsonSaxStack<TreeBuilder, JsonNode> {
public:
    explicit TreeBuilder(std::size_t max_depth)
        : JsonSaxStack(max_depth - 1, "recursion limit exceeded: arrays and objects nest " +
                                          std::to_string(max_depth) + " levels or more") {}

    bool null() { return place(JsonNode{}); }
    bool boolean(bool v) { return place(JsonNode{.kind = JsonNode::Kind::Bool, .flag = v}); }
    bool number_integer(number_integer_t v) {
        if (v >= 0)
            return place(JsonNode{.kind = JsonNode::Kind::Unsigned, .count = static_cast<std::uint64_t>(v)});
        return place(JsonNode{.kind = JsonNode::Kind::Negative, .negative = v});
    }
    bool number_unsigned(number_unsigned_t v) { return place(JsonNode{.kind = JsonNode::Kind::Unsigned, .count = v}); }
    bool number_float(number_float_t v, const string_t& written) {
        return place(JsonNode{.kind = JsonNode::Kind::Float, .real = v, .text = written});
    }
    bool string(string_t& v) { return place(JsonNode{.kind = JsonNode::Kind::Text, .text = std::move(v)}); }
    bool start_object(std::size_t) { return open(JsonNode{.kind = JsonNode::Kind::Object}); }
    bool start_array(std::size_t) { return open(JsonNode{.kind = JsonNode::Kind::Array}); }

    bool key(string_t& k) {
        stack_.back()->keys.push_back(std::move(k));
        return true;
    }

    JsonNode* slot() {
        if (stack_.empty()) return &root;
        stack_.back()->items.emplace_back();
        return &stack_.back()->items.back();
    }
};

}  // namespace

Result<JsonNode> read_json_tree(std::string_view text, std::size_t max_depth) {
    TreeBuilder builder(max_depth);
    if (!run_json_sax(text, builder, builder.error)) return make_error(builder.error);
    return std::move(builder.root);
}

std::string describe_json(const JsonNode& node) {
    switch (node.kind) {
        case JsonNode::Kind::Null: return "null";
        case JsonNode::Kind::Bool: return node.flag ? "boolean `true`" : "boolean `false`";
        case JsonNode::Kind::Negative: return "integer `" + std::to_string(node.negative) + "`";
        case JsonNode::Kind::Unsigned: return "integer `" + std::to_string(node.count) + "`";
        case JsonNode::Kind::Float: return "floating point `" + node.text + "`";
        case JsonNode::Kind::Text: return "string \"" + node.text + "\"";
        case JsonNode::Kind::Array: return "sequence";
        case JsonNode::Kind::Object: return "map";
    }
    return "value";
}

}  // namespace tavrik

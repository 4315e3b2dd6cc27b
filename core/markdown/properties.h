#pragma once
// A note's front matter as read: a small, fixed subset of YAML. Every line that cannot be
// read travels with the list unchanged and is written back exactly as it stood.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tavrik {

struct PropertyValue {
    struct Text {
        std::string text;
        friend bool operator==(const Text&, const Text&) = default;
    };
    struct List {
        std::vector<std::string> items;
        friend bool operator==(const List&, const List&) = default;
    };
    struct Unparsed {
        friend bool operator==(const Unparsed&, const Unparsed&) = default;
    };
    std::variant<Text, List, Unparsed> value = Unparsed{};

    static PropertyValue text(std::string t) { return {Text{std::move(t)}}; }
    static PropertyValue list(std::vector<std::string> items) { return {List{std::move(items)}}; }
    static PropertyValue unparsed() { return {Unparsed{}}; }
    bool is_unparsed() const { return std::holds_alternative<Unparsed>(value); }

    friend bool operator==(const PropertyValue&, const PropertyValue&) = default;
};

struct Property {
    PropertyValue value;
    std::string key;  // empty for a line that is no property
    std::optional<std::string> source;  // the lines as written, each ending in "\n"
    bool flow = false;  // a list written inline

    friend bool operator==(const Property&, const Property&) = default;
};

struct ByteSpan {
    std::size_t start = 0;
    std::size_t end = 0;

    friend bool operator==(const ByteSpan&, const ByteSpan&) = default;
};

struct FrontMatter {
    std::vector<Property> properties;
    ByteSpan span;  // the body starts at span.end
    bool unclosed = false;
};

FrontMatter parse_properties(std::string_view text);
// parse_properties(text).span without reading the properties.
ByteSpan front_matter_span(std::string_view text);
std::string format_properties(const std::vector<Property>& properties);

void set_property(std::vector<Property>& properties, std::string_view key, PropertyValue value);
void move_property(std::vector<Property>& properties, std::size_t from, std::size_t to);
bool insert_property(std::vector<Property>& properties, std::size_t index, Property property);
bool rename_property(std::vector<Property>& properties, std::string_view old_key,
                     std::string_view new_key);

std::size_t body_start(std::string_view text);

std::optional<std::string> unquote_value(std::string_view text);
std::string quote_value(std::string_view text, bool in_flow_list);

}  // namespace tavrik

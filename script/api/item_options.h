#pragma once
// The checks every function that adds something shares: the options object (or a plain
// title) it is described with, one option read from it, the key that names it, the size of
// data a plugin hands over, and the suggestions a field is answered with.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/value/value.h"
#include "script/value.h"
#include "shared/result.h"

namespace tavrik::script {
class Vm;
}

namespace tavrik::script::api {

// A text becomes #{ title }; an object stays; the first key (in byte order) not allowed is
// refused as "{what} has no option “{key}”".
Result<ValueMap> read_options(const Vm& vm, std::string_view what, const Value& value,
                              std::span<const std::string_view> allowed);
// The `title` entry, untrimmed; missing or blank is "{what} needs a title".
Result<std::string> read_title(const ValueMap& options, std::string_view what);
Result<std::optional<std::string>> read_text_option(const ValueMap& options, std::string_view key);
Result<bool> read_flag_option(const ValueMap& options, std::string_view key);

// 1 to 40 bytes of a-z, 0-9, "-", "_" and ".", starting with a letter.
Result<void> check_item_key(std::string_view key);

// 8 for a boolean or number, a text's bytes, 8 plus the parts for a list or an object.
std::uint64_t plain_data_size(const PlainData& data);

// Queues the suggestions for the field `target` of the surface `view_key`.
Result<void> queue_suggestions(const Vm& vm, std::string_view view_key, std::string_view target,
                               std::string_view text, const Value& items);
// The suggestions for a field of the plugin's settings page ("@settings").
Result<void> settings_suggest(const Vm& vm, std::string_view target, std::string_view text, const Value& items);

}  // namespace tavrik::script::api

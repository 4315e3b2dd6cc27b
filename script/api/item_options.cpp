#include "script/api/item_options.h"

#include <algorithm>

#include "script/api/api_support.h"
#include "script/plain_data.h"
#include "script/runtime/host_requests.h"
#include "core/markdown/unicode_text.h"

namespace tavrik::script::api {

Result<ValueMap> read_options(const Vm& vm, std::string_view what, const Value& value,
                              std::span<const std::string_view> allowed) {
    Result<PlainData> data = value_to_data(vm, value);
    if (!data) return std::move(data).take_error();
    ValueMap options;
    if (const std::string* title = data->as_text()) {
        options.emplace("title", PlainData(*title));
    } else if (const ValueMap* map = data->as_map()) {
        options = *map;
    } else {
        return make_error(std::string(what) + " is given its title, or an object of options");
    }
    for (const auto& [key, item] : options) {
        if (std::find(allowed.begin(), allowed.end(), key) == allowed.end())
            return make_error(std::string(what) + " has no option " + curly(key));
    }
    return options;
}

Result<std::string> read_title(const ValueMap& options, std::string_view what) {
    auto it = options.find("title");
    if (it == options.end()) return make_error(std::string(what) + " needs a title");
    const std::string* text = it->second.as_text();
    if (!text) return make_error("its title is text");
    if (mdtext::trim_white(*text).empty()) return make_error(std::string(what) + " needs a title");
    return *text;
}

Result<std::optional<std::string>> read_text_option(const ValueMap& options, std::string_view key) {
    auto it = options.find(key);
    if (it == options.end()) return std::optional<std::string>();
    const std::string* text = it->second.as_text();
    if (!text) return make_error("its " + std::string(key) + " is text");
    return std::optional<std::string>(*text);
}

Result<bool> read_flag_option(const ValueMap& options, std::string_view key) {
    auto it = options.find(key);
    if (it == options.end()) return false;
    const bool* flag = it->second.as_bool();
    if (!flag) return make_error("its " + std::string(key) + " is true or false");
    return *flag;
}

Result<void> check_item_key(std::string_view key) {
    auto allowed = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.';
    };
    bool good = !key.empty() && key.size() <= 40 && key[0] >= 'a' && key[0] <= 'z' &&
                std::all_of(key.begin(), key.end(), allowed);
    if (good) return {};
    return make_error(curly(key) +
                      " can't name what it adds: use lowercase letters, digits, - _ and ., starting with a letter");
}

std::uint64_t plain_data_size(const PlainData& data) {
    if (const std::string* text = data.as_text()) return text->size();
    if (const ValueList* list = data.as_list()) {
        std::uint64_t size = 8;
        for (const PlainData& item : *list) size += plain_data_size(item);
        return size;
    }
    if (const ValueMap* map = data.as_map()) {
        std::uint64_t size = 8;
        for (const auto& [key, item] : *map) size += key.size() + plain_data_size(item);
        return size;
    }
    return 8;
}

Result<void> queue_suggestions(const Vm& vm, std::string_view view_key, std::string_view target,
                               std::string_view text, const Value& items) {
    Result<PlainData> data = value_to_data(vm, items);
    if (!data) return std::move(data).take_error();
    queue_request(req::FieldSuggestions{std::string(view_key), std::string(target), std::string(text), std::move(*data)});
    return {};
}

Result<void> settings_suggest(const Vm& vm, std::string_view target, std::string_view text, const Value& items) {
    return queue_suggestions(vm, "@settings", target, text, items);
}

}  // namespace tavrik::script::api

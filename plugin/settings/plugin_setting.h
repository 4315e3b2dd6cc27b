#pragma once
// Plugin settings: a manifest's raw [[settings]] entry checked into a PluginSetting, the
// visible_if cross-check, and the check of a value against a checked setting (used for
// declared defaults and by the plugin store on every write and read-back).

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_set>
#include <variant>
#include <vector>

#include "core/value/value.h"
#include "plugin/manifest_reader/raw_manifest.h"
#include "shared/result.h"

namespace tavrik {

enum class NumberStyle : std::uint8_t { Stepper, Slider, Field };
enum class ChoiceStyle : std::uint8_t { Dropdown, Segmented };

struct SettingOption {
    std::string label;
    std::string description;
    Value value;  // a boolean, an integer, a float or a text
};

struct SwitchSetting {};
struct NumberSetting {
    double min = 0;
    double max = 1000000;
    double step = 1;
    bool integer = false;
    std::string unit;
    NumberStyle style = NumberStyle::Stepper;
};
struct TextSetting {
    std::string placeholder;
    std::uint64_t max_length = 10000;
    bool multiline = false;
    bool secret = false;
};
struct ChoiceSetting {
    std::vector<SettingOption> options;
    ChoiceStyle style = ChoiceStyle::Dropdown;
};
struct MultichoiceSetting {
    std::vector<SettingOption> options;
    std::uint64_t min_selected = 0;
    std::uint64_t max_selected = 0;
};
struct ListSetting {
    std::string placeholder;
    std::uint64_t max_items = 100;
};
struct ColorSetting {
    bool alpha = false;
};
struct NoteSetting {};
struct FolderSetting {};

// In the order of the `type` names: switch, number, text, choice, multichoice, list,
// color, note, folder.
using SettingKind = std::variant<SwitchSetting, NumberSetting, TextSetting, ChoiceSetting, MultichoiceSetting,
                                 ListSetting, ColorSetting, NoteSetting, FolderSetting>;

struct PluginSetting {
    std::string key;
    std::string label;
    std::string description;
    std::string group;
    std::optional<std::string> visible_if;
    SettingKind kind;
    Value default_value;
    bool suggest = false;
};

inline constexpr std::uint64_t kMaxTextLength = 10000;
inline constexpr std::uint64_t kMaxListItems = 1000;
inline constexpr std::size_t kMaxSegments = 5;

// The setting, or "setting “key”: …" naming the first problem.
Result<PluginSetting> check_settings(const RawSetting& raw);
std::optional<std::string> check_visible_if(const PluginSetting& setting, const std::vector<PluginSetting>& kept);
// The same, given the keys of the kept switch settings (for checking many at once).
std::optional<std::string> check_visible_if(const PluginSetting& setting, const std::unordered_set<std::string>& switch_keys);
// The value as kept, or "“key” takes …".
Result<Value> check_setting_value(const PluginSetting& setting, const Value& value);

}  // namespace tavrik

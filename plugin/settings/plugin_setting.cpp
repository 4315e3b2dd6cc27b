#include "plugin/settings/plugin_setting.h"

#include <array>
#include <cmath>
#include <map>
#include <set>
#include <unordered_map>

#include "core/markdown/unicode_text.h"
#include "plugin/reach/reach_rules.h"
#include "plugin/text/trimmed_text.h"
#include "shared/color.h"
#include "shared/number.h"

namespace tavrik {

namespace {

constexpr std::array<std::string_view, 9> kTypes{"switch", "number", "text", "choice", "multichoice",
                                                 "list", "color", "note", "folder"};

std::string quote(std::string_view s) { return "“" + std::string(s) + "”"; }

bool key_ok(std::string_view key) {
    if (key.empty() || key.size() > 128) return false;
    for (char c : key) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.';
        if (!ok) return false;
    }
    return true;
}

std::string value_label(const Value& v) {
    if (const auto* t = v.as_text()) return *t;
    if (const auto* i = v.as_integer()) return std::to_string(*i);
    if (const auto* f = v.as_float()) return plain_decimal(*f);
    if (const auto* b = v.as_bool()) return *b ? "Yes" : "No";
    return "";
}

// Finds option values by "the same value" without comparing each pair.
class OptionIndex {
public:
    explicit OptionIndex(const std::vector<SettingOption>& options) {
        for (std::size_t i = 0; i < options.size(); ++i) add(options[i].value, i);
    }
    // The index of an earlier option with the same value; adds this one otherwise.
    std::optional<std::size_t> add(const Value& v, std::size_t index) {
        if (auto found = find(v)) return found;
        if (v.is_number()) {
            double d = value_number(v);
            if (!std::isnan(d)) numbers_.emplace(d, index);
        } else if (const auto* b = v.as_bool()) {
            bools_.emplace(*b, index);
        } else if (const auto* t = v.as_text()) {
            texts_.emplace(*t, index);
        }
        return std::nullopt;
    }
    std::optional<std::size_t> find(const Value& v) const {
        if (v.is_number()) {
            auto it = numbers_.find(value_number(v));
            if (it != numbers_.end()) return it->second;
        } else if (const auto* b = v.as_bool()) {
            auto it = bools_.find(*b);
            if (it != bools_.end()) return it->second;
        } else if (const auto* t = v.as_text()) {
            auto it = texts_.find(*t);
            if (it != texts_.end()) return it->second;
        }
        return std::nullopt;
    }

    OptionIndex() = default;

private:
    std::map<double, std::size_t> numbers_;
    std::map<bool, std::size_t> bools_;
    std::unordered_map<std::string, std::size_t> texts_;
};

std::string join_labels(const std::vector<SettingOption>& options) {
    std::string out;
    for (std::size_t i = 0; i < options.size(); ++i) out += (i ? ", " : "") + options[i].label;
    return out;
}

// Within the 64-bit integers, so a whole number converts without overflow.
bool fits_i64(double d) { return d >= -9223372036854775808.0 && d < 9223372036854775808.0; }

bool is_whole(double d) { return std::isfinite(d) && std::floor(d) == d; }

bool hex_color_text(std::string_view text, bool alpha) {
    if (text.empty() || text[0] != '#') return false;
    std::string_view digits = text.substr(1);
    if (!(digits.size() == 3 || digits.size() == 6 || (alpha && digits.size() == 8))) return false;
    for (char c : digits)
        if (!mdtext::is_ascii_hex_digit(c)) return false;
    return parse_color(digits).has_value();
}

}  // namespace

Result<PluginSetting> check_settings(const RawSetting& raw) {
    auto fail = [&](const std::string& problem) { return make_error("setting " + quote(raw.key) + ": " + problem); };
    if (!key_ok(raw.key)) return fail("its key takes letters, digits, _, - and .");
    std::string label = trimmed(raw.label);
    if (label.empty()) return fail("its label is empty");
    std::size_t type = 0;
    while (type < kTypes.size() && kTypes[type] != raw.type) ++type;
    if (type == kTypes.size())
        return fail("there's no type " + quote(raw.type) +
                    ": switch, number, text, choice, multichoice, list, color, note or folder");

    // Kind-specific keys, in this order, with the kinds that accept each (by type index).
    struct KindKey { const char* name; bool present; std::initializer_list<std::size_t> kinds; };
    const KindKey kind_keys[] = {
        {"min", raw.min.has_value(), {1}},
        {"max", raw.max.has_value(), {1}},
        {"step", raw.step.has_value(), {1}},
        {"integer", raw.integer.has_value(), {1}},
        {"unit", raw.unit.has_value(), {1}},
        {"style", raw.style.has_value(), {1, 3}},
        {"placeholder", raw.placeholder.has_value(), {2, 5}},
        {"multiline", raw.multiline.has_value(), {2}},
        {"max_length", raw.max_length.has_value(), {2}},
        {"secret", raw.secret.has_value(), {2}},
        {"options", raw.options.has_value(), {3, 4}},
        {"min_selected", raw.min_selected.has_value(), {4}},
        {"max_selected", raw.max_selected.has_value(), {4}},
        {"max_items", raw.max_items.has_value(), {5}},
        {"alpha", raw.alpha.has_value(), {6}},
        {"suggest", raw.suggest.has_value(), {5}},
    };
    for (const auto& k : kind_keys) {
        if (!k.present) continue;
        bool accepted = false;
        for (std::size_t t : k.kinds) accepted = accepted || t == type;
        if (!accepted) return fail(quote(k.name) + " doesn't go with a " + raw.type);
    }

    std::vector<SettingOption> options;
    if (raw.options) {
        OptionIndex seen;
        for (std::size_t i = 0; i < raw.options->size(); ++i) {
            const RawOption& o = (*raw.options)[i];
            SettingOption opt;
            std::optional<std::string> written_label;
            if (const auto* choice = std::get_if<RawChoice>(&o.form)) {
                opt.value = choice->value;
                written_label = choice->label;
                opt.description = trimmed(choice->description);
            } else {
                opt.value = std::get<Value>(o.form);
            }
            ValueKind vk = opt.value.kind();
            if (vk == ValueKind::List || vk == ValueKind::Map)
                return fail("an option's value is text, a number, or true or false");
            if (seen.add(opt.value, i)) return fail("two options have the same value");
            std::string l = written_label ? trimmed(*written_label) : std::string();
            opt.label = l.empty() ? value_label(opt.value) : l;
            options.push_back(std::move(opt));
        }
        if (options.empty()) return fail("it needs at least one option");
    }

    PluginSetting s;
    s.key = raw.key;
    s.label = label;
    s.description = trimmed(raw.description);
    s.group = trimmed(raw.group);
    s.visible_if = raw.visible_if;
    s.suggest = raw.suggest.value_or(false);
    switch (type) {
        case 0: s.kind = SwitchSetting{}; break;
        case 1: {
            NumberSetting n;
            n.min = raw.min.value_or(0);
            n.max = raw.max.value_or(1000000);
            n.step = raw.step.value_or(1);
            n.integer = raw.integer.value_or(false);
            n.unit = raw.unit.value_or("");
            if (!std::isfinite(n.min) || !std::isfinite(n.max) || !(n.min < n.max) || !std::isfinite(n.step) || !(n.step > 0))
                return fail("min has to be below max, and step above 0");
            // Whole numbers are kept as 64-bit integers, so their bounds must fit one.
            if (n.integer && !(is_whole(n.min) && is_whole(n.max) && is_whole(n.step) && fits_i64(n.min) && fits_i64(n.max)))
                return fail("a whole number's min, max and step are whole numbers too");
            if (raw.style) {
                if (*raw.style == "stepper") n.style = NumberStyle::Stepper;
                else if (*raw.style == "slider") n.style = NumberStyle::Slider;
                else if (*raw.style == "field") n.style = NumberStyle::Field;
                else return fail("a number's style is stepper, slider or field, not " + quote(*raw.style));
            }
            s.kind = n;
            break;
        }
        case 2: {
            TextSetting t;
            t.placeholder = raw.placeholder.value_or("");
            t.max_length = raw.max_length ? std::min(*raw.max_length, kMaxTextLength) : kMaxTextLength;
            t.multiline = raw.multiline.value_or(false);
            t.secret = raw.secret.value_or(false);
            s.kind = t;
            break;
        }
        case 3: {
            if (!raw.options) return fail("a choice needs its options");
            ChoiceSetting c;
            if (raw.style) {
                if (*raw.style == "dropdown") c.style = ChoiceStyle::Dropdown;
                else if (*raw.style == "segmented") c.style = ChoiceStyle::Segmented;
                else return fail("a choice's style is dropdown or segmented, not " + quote(*raw.style));
            }
            if (c.style == ChoiceStyle::Segmented && options.size() > kMaxSegments)
                return fail("a segmented choice has at most " + std::to_string(kMaxSegments) + " options; use a dropdown");
            c.options = std::move(options);
            s.kind = std::move(c);
            break;
        }
        case 4: {
            if (!raw.options) return fail("a multichoice needs its options");
            MultichoiceSetting m;
            m.min_selected = raw.min_selected.value_or(0);
            m.max_selected = raw.max_selected.value_or(options.size());
            if (m.max_selected < 1 || m.max_selected > options.size() || m.min_selected > m.max_selected)
                return fail("min_selected and max_selected have to fit its " + std::to_string(options.size()) + " options");
            m.options = std::move(options);
            s.kind = std::move(m);
            break;
        }
        case 5: {
            ListSetting l;
            l.placeholder = raw.placeholder.value_or("");
            l.max_items = raw.max_items ? std::min(*raw.max_items, kMaxListItems) : 100;
            s.kind = l;
            break;
        }
        case 6: s.kind = ColorSetting{raw.alpha.value_or(false)}; break;
        case 7: s.kind = NoteSetting{}; break;
        default: s.kind = FolderSetting{}; break;
    }

    if (raw.default_value) {
        auto checked = check_setting_value(s, *raw.default_value);
        if (!checked) return fail("its default doesn't fit: " + checked.error());
        s.default_value = std::move(checked).value();
    } else {
        struct Implied {
            Value operator()(const SwitchSetting&) const { return false; }
            Value operator()(const NumberSetting& n) const {
                double d = (n.min <= 0 && 0 <= n.max) ? 0.0 : n.min;
                if (n.integer) return static_cast<std::int64_t>(d);
                return d;
            }
            Value operator()(const TextSetting&) const { return std::string(); }
            Value operator()(const ChoiceSetting& c) const { return c.options.front().value; }
            Value operator()(const MultichoiceSetting& m) const {
                ValueList l;
                for (std::uint64_t i = 0; i < m.min_selected; ++i) l.push_back(m.options[i].value);
                return l;
            }
            Value operator()(const ListSetting&) const { return ValueList{}; }
            Value operator()(const ColorSetting&) const { return std::string("#808080"); }
            Value operator()(const NoteSetting&) const { return std::string(); }
            Value operator()(const FolderSetting&) const { return std::string(); }
        };
        s.default_value = std::visit(Implied{}, s.kind);
    }
    return s;
}

std::optional<std::string> check_visible_if(const PluginSetting& setting, const std::unordered_set<std::string>& switch_keys) {
    if (!setting.visible_if) return std::nullopt;
    const std::string& target = *setting.visible_if;
    if (target != setting.key && switch_keys.count(target)) return std::nullopt;
    return "setting " + quote(setting.key) + ": visible_if names " + quote(target) + ", which isn't one of its switches";
}

std::optional<std::string> check_visible_if(const PluginSetting& setting, const std::vector<PluginSetting>& kept) {
    std::unordered_set<std::string> switches;
    if (setting.visible_if)
        for (const auto& other : kept)
            if (other.key == *setting.visible_if && std::holds_alternative<SwitchSetting>(other.kind)) switches.insert(other.key);
    return check_visible_if(setting, switches);
}

Result<Value> check_setting_value(const PluginSetting& setting, const Value& value) {
    auto refuse = [&](const std::string& what) { return make_error(quote(setting.key) + " takes " + what); };
    struct Check {
        const Value& v;
        decltype(refuse)& no;

        Result<Value> operator()(const SwitchSetting&) const {
            if (v.as_bool()) return v;
            return no("on or off (true or false)");
        }
        Result<Value> operator()(const NumberSetting& n) const {
            std::string what = std::string(n.integer ? "a whole number from " : "a number from ") + plain_decimal(n.min) +
                               " to " + plain_decimal(n.max);
            if (!v.is_number()) return no(what);
            double d = value_number(v);
            if (!std::isfinite(d) || d < n.min || d > n.max) return no(what);
            if (n.integer) {
                if (!is_whole(d) || !fits_i64(d)) return no(what);
                if (const auto* i = v.as_integer()) return Value(*i);
                return Value(static_cast<std::int64_t>(d));
            }
            return v;
        }
        Result<Value> operator()(const TextSetting& t) const {
            std::string what = std::string(t.multiline ? "text, up to " : "one line of text, up to ") +
                               std::to_string(t.max_length) + " characters";
            const auto* text = v.as_text();
            if (!text || mdtext::count_chars(*text) > t.max_length) return no(what);
            if (!t.multiline && text->find('\n') != std::string::npos) return no(what);
            return v;
        }
        Result<Value> operator()(const ChoiceSetting& c) const {
            for (const auto& o : c.options)
                if (same_value(o.value, v)) return o.value;
            return no("one of: " + join_labels(c.options));
        }
        Result<Value> operator()(const MultichoiceSetting& m) const {
            std::string what = std::to_string(m.min_selected) + " to " + std::to_string(m.max_selected) + " of: " +
                               join_labels(m.options);
            const auto* list = v.as_list();
            if (!list || list->size() < m.min_selected || list->size() > m.max_selected) return no(what);
            OptionIndex index(m.options);
            std::set<std::size_t> chosen;
            ValueList out;
            for (const auto& e : *list) {
                auto found = index.find(e);
                if (!found || !chosen.insert(*found).second) return no(what);
                out.push_back(m.options[*found].value);
            }
            return Value(std::move(out));
        }
        Result<Value> operator()(const ListSetting& l) const {
            std::string what = "up to " + std::to_string(l.max_items) + " lines of text";
            const auto* list = v.as_list();
            if (!list || list->size() > l.max_items) return no(what);
            for (const auto& e : *list) {
                const auto* t = e.as_text();
                if (!t || mdtext::trim_white(*t).empty() || mdtext::count_chars(*t) > 200 ||
                    t->find('\n') != std::string::npos)
                    return no(what);
            }
            return v;
        }
        Result<Value> operator()(const ColorSetting& c) const {
            const auto* t = v.as_text();
            if (!t || !hex_color_text(*t, c.alpha))
                return no(c.alpha ? "a color like #88c0d0 or #88c0d080" : "a color like #88c0d0");
            return Value(mdtext::lower_ascii(*t));
        }
        Result<Value> operator()(const NoteSetting&) const {
            const auto* t = v.as_text();
            if (!t || !(t->empty() || is_path_inside_folder(*t))) return no("a note's path in the vault");
            return v;
        }
        Result<Value> operator()(const FolderSetting&) const {
            const auto* t = v.as_text();
            if (!t || !(t->empty() || is_path_inside_folder(*t))) return no("a folder's path in the vault");
            return v;
        }
    };
    return std::visit(Check{value, refuse}, setting.kind);
}

}  // namespace tavrik

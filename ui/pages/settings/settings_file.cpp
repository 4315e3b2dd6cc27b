#include "ui/pages/settings/settings_file.h"

#include <charconv>
#include <map>
#include <cmath>
#include <variant>

#include "core/history/history_fields.h"
#include "ui/pages/settings/number_settings.h"
#include "ui/pages/settings/setting_number.h"

namespace tavrik {
namespace {

using TextField = std::string Settings::*;
using SwitchField = bool Settings::*;
using NumberField = float Settings::*;
template <typename E>
using EnumField = E Settings::*;
using Field = std::variant<TextField, SwitchField, NumberField, EnumField<AnimatePictures>, EnumField<FormattingBar>,
                           EnumField<WheelMode>, EnumField<MotionLevel>, EnumField<ThemeMode>,
                           EnumField<RendererChoice>, EnumField<LogDetail>>;

struct MainKey {
    std::string_view key;
    Field field;
};

// The 52 main keys, in the file's order.
const MainKey kMainKeys[] = {
    {"font_size", &Settings::font_size},
    {"text_font", &Settings::text_font},
    {"code_font", &Settings::code_font},
    {"code_ligatures", &Settings::code_ligatures},
    {"backdrop", &Settings::backdrop},
    {"see_through_window", &Settings::see_through_window},
    {"play_sounds", &Settings::play_sounds},
    {"scroll_speed", &Settings::scroll_speed},
    {"line_width", &Settings::line_width},
    {"rule_width", &Settings::rule_width},
    {"autosave_delay", &Settings::autosave_delay},
    {"live_preview", &Settings::live_preview},
    {"draw_math", &Settings::draw_math},
    {"math_single_dollar", &Settings::math_single_dollar},
    {"caret_blink", &Settings::caret_blink},
    {"indent_spaces", &Settings::indent_spaces},
    {"screen_reader", &Settings::screen_reader},
    {"spell_check", &Settings::spell_check},
    {"spell_language", &Settings::spell_language},
    {"animate_pictures", &Settings::animate_pictures},
    {"link_titles", &Settings::link_titles},
    {"welcome_seen", &Settings::welcome_seen},
    {"show_front_matter", &Settings::show_front_matter},
    {"plain_front_matter", &Settings::plain_front_matter},
    {"minimap", &Settings::minimap},
    {"formatting_bar", &Settings::formatting_bar},
    {"wheel", &Settings::wheel},
    {"quiet_notices", &Settings::quiet_notices},
    {"show_hidden", &Settings::show_hidden},
    {"motion", &Settings::motion},
    {"mode", &Settings::mode},
    {"dark_theme", &Settings::dark_theme},
    {"light_theme", &Settings::light_theme},
    {"icon_pack", &Settings::icon_pack},
    {"link_attachments", &Settings::link_attachments},
    {"attachment_folder", &Settings::attachment_folder},
    {"webp_images", &Settings::webp_images},
    {"force_x11", &Settings::force_x11},
    {"renderer", &Settings::renderer},
    {"timestamp_format", &Settings::timestamp_format},
    {"greeting", &Settings::greeting},
    {"daily_folder", &Settings::daily_folder},
    {"daily_template", &Settings::daily_template},
    {"weekly_folder", &Settings::weekly_folder},
    {"weekly_template", &Settings::weekly_template},
    {"monthly_folder", &Settings::monthly_folder},
    {"monthly_template", &Settings::monthly_template},
    {"templates_folder", &Settings::templates_folder},
    {"log_detail", &Settings::log_detail},
    {"developer", &Settings::developer},
    {"check_updates", &Settings::check_updates},
    {"update_channel", &Settings::update_channel},
};
static_assert(std::size(kMainKeys) == 52);

// Numbers outside the main list: the file writes them after it, among its own lines.
const MainKey kLaterNumbers[] = {
    {"backdrop_opacity", &Settings::backdrop_opacity},
    {"sound_volume", &Settings::sound_volume},
    {"indent_width", &Settings::indent_width},
    {"decode_threads", &Settings::decode_threads},
};

struct NamePattern {
    std::string_view key;
    TextField field;
};
const NamePattern kNamePatterns[] = {
    {"daily_format", &Settings::daily_format},
    {"weekly_format", &Settings::weekly_format},
    {"monthly_format", &Settings::monthly_format},
};

constexpr std::string_view kOpacityPrefix = "opacity_";

std::optional<float> read_finite(std::string_view value) {
    std::optional<float> v = read_setting_number(mdtext::trim_white(value));
    if (!v || !std::isfinite(*v)) return std::nullopt;
    return v;
}

void read_main(Settings& s, const Field& field, std::string_view value) {
    std::visit(
        [&](auto member) {
            using T = std::remove_reference_t<decltype(s.*member)>;
            if constexpr (std::is_same_v<T, std::string>) {
                s.*member = std::string(value);
            } else if constexpr (std::is_same_v<T, bool>) {
                std::string_view v = mdtext::trim_white(value);
                if (v == "true") s.*member = true;
                if (v == "false") s.*member = false;
            } else if constexpr (std::is_same_v<T, float>) {
                if (std::optional<float> v = read_finite(value))
                    if (std::optional<float> kept = kept_setting_number(number_row_of(member), *v)) s.*member = *kept;
            } else {
                read_enum_word(s.*member, value);
            }
        },
        field);
}

std::string write_main(const Settings& s, const MainKey& key) {
    std::string line(key.key);
    line += '\t';
    std::visit(
        [&](auto member) {
            using T = std::remove_cvref_t<decltype(s.*member)>;
            if constexpr (std::is_same_v<T, std::string>) {
                line += flatten_setting_value(s.*member);
            } else if constexpr (std::is_same_v<T, bool>) {
                line += s.*member ? "true" : "false";
            } else if constexpr (std::is_same_v<T, float>) {
                line += setting_number_text(s.*member);
            } else {
                line += enum_word(s.*member);
            }
        },
        key.field);
    return line;
}

std::optional<int> read_generation(std::string_view value) {
    if (!value.empty() && value.front() == '+') {
        value.remove_prefix(1);
        if (!value.empty() && value.front() == '-') return std::nullopt;
    }
    int out = 0;
    auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), out);
    if (ec != std::errc() || end != value.data() + value.size() || value.empty()) return std::nullopt;
    return out;
}

void read_settings_size(Settings& s, std::string_view value) {
    s.settings_size.reset();
    std::size_t x = value.find('x');
    if (x == std::string_view::npos) return;
    std::optional<float> w = read_finite(value.substr(0, x));
    std::optional<float> h = read_finite(value.substr(x + 1));
    if (w && h && *w > 0 && *h > 0)
        s.settings_size = SettingsSize{std::min(*w, kLargestWindowSide), std::min(*h, kLargestWindowSide)};
}

bool has_spec_named(const std::vector<PropertySpec>& specs, std::string_view name) {
    for (const PropertySpec& spec : specs) {
        if (same_spec_name(spec.name, name)) return true;
    }
    return false;
}

void add_generation_defaults(std::vector<PropertySpec>& specs, int generation) {
    if (generation < 2 && !has_spec_named(specs, "title")) {
        specs.insert(specs.begin(), PropertySpec{"title", "text", {}});
    }
    if (generation <= 2 && !has_spec_named(specs, "icon")) {
        auto at = specs.end();
        for (auto it = specs.begin(); it != specs.end(); ++it) {
            if (same_spec_name(it->name, "color")) {
                at = it + 1;
                break;
            }
        }
        specs.insert(at, PropertySpec{"icon", "icon", {}});
    }
}

bool is_own_key(std::string_view key) {
    static constexpr std::string_view kOwn[] = {"defaults", "open_with", "bind", "suggested_properties",
                                                "pinned_panels", "settings_size", "window_opacity",
                                                "daily_pattern", "plugin"};
    for (std::string_view k : kOwn) {
        if (k == key) return true;
    }
    return false;
}

std::string_view key_of_line(std::string_view line) { return line.substr(0, line.find('\t')); }

}  // namespace

std::string flatten_setting_value(std::string_view value) {
    std::string out(value);
    for (char& c : out) {
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    }
    return out;
}

Settings parse_settings(std::string_view text) {
    Settings s = default_settings();
    int generation = 1;
    for (std::string_view line : text_lines(text)) {
        // A kept line is kept without its trailing CRs, as the key and value are read.
        while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const std::optional<KeyedLine> keyed = keyed_line(line);
        if (!keyed) continue;
        const auto [key, rest] = *keyed;
        std::size_t second = rest.find('\t');
        std::string_view value = rest.substr(0, second);
        std::optional<std::string_view> third;
        if (second != std::string_view::npos) {
            std::string_view after = rest.substr(second + 1);
            third = after.substr(0, after.find('\t'));
        }

        bool known = false;
        for (const MainKey& main : kMainKeys) {
            if (main.key == key) {
                read_main(s, main.field, value);
                known = true;
                break;
            }
        }
        if (known) continue;
        for (const MainKey& number : kLaterNumbers) {
            if (number.key != key) continue;
            known = true;
            read_main(s, number.field, value);
            break;
        }
        if (known) continue;
        for (const NamePattern& pattern : kNamePatterns) {
            if (pattern.key != key) continue;
            known = true;
            if (!mdtext::trim_white(value).empty()) s.*pattern.field = std::string(value);
            break;
        }
        if (known) continue;

        if (key.starts_with(kOpacityPrefix) && surface_by_name(key.substr(kOpacityPrefix.size()))) {
            set_surface_translucency(s.surfaces, key.substr(kOpacityPrefix.size()), read_finite(value));
            continue;
        }
        if (is_own_key(key)) {
            if (key == "defaults") {
                if (std::optional<int> g = read_generation(value)) generation = *g;
            } else if (key == "open_with") {
                if (!value.empty() && third && !third->empty()) s.open_with[std::string(value)] = std::string(*third);
            } else if (key == "bind") {
                if (!third || third->empty()) {
                    s.bindings[std::string(value)] = std::nullopt;
                } else if (std::optional<commands::KeyChord> chord = commands::parse_chord(*third)) {
                    s.bindings[std::string(value)] = *chord;
                }
            } else if (key == "window_opacity") {
                set_surface_translucency(s.surfaces, "page", read_finite(value));
            } else if (key == "suggested_properties") {
                s.suggested_properties = parse_property_specs(value);
            } else if (key == "pinned_panels") {
                s.pinned_panels.clear();
                std::size_t from = 0;
                while (true) {
                    std::size_t comma = value.find(',', from);
                    s.pinned_panels.emplace_back(value.substr(from, comma == std::string_view::npos ? std::string_view::npos
                                                                                                    : comma - from));
                    if (comma == std::string_view::npos) break;
                    from = comma + 1;
                }
            } else if (key == "settings_size") {
                read_settings_size(s, value);
            } else if (key == "daily_pattern") {
                // As with daily_format, a blank pattern keeps the default.
                if (mdtext::trim_white(value).empty()) continue;
                s.daily_format = std::string(value);
                s.daily_folder.clear();
            }
            continue;
        }
        if (key.empty()) continue;
        bool kept = false;
        for (const std::string& earlier : s.kept_lines) kept = kept || key_of_line(earlier) == key;
        if (!kept) s.kept_lines.emplace_back(line);
    }

    add_generation_defaults(s.suggested_properties, generation);
    return s;
}

std::vector<std::string> write_settings_lines(const Settings& settings) {
    std::vector<std::string> lines;
    lines.reserve(std::size(kMainKeys));
    for (const MainKey& key : kMainKeys) lines.push_back(write_main(settings, key));
    return lines;
}

std::vector<std::string> write_open_with_lines(const Settings& settings) {
    // Keys are flattened first, so two that flatten alike give one line, as the reader keeps one.
    std::map<std::string, std::string> flat;
    for (const auto& [kind, target] : settings.open_with) {
        // The reader drops an entry with either side empty; so does the writer.
        if (kind.empty() || target.empty()) continue;
        flat[flatten_setting_value(kind)] = flatten_setting_value(target);
    }
    std::vector<std::string> lines;
    for (const auto& [kind, target] : flat) lines.push_back("open_with\t" + kind + "\t" + target);
    return lines;
}

std::vector<std::string> write_bind_lines(const Settings& settings) {
    std::map<std::string, std::string> flat;
    for (const auto& [id, chord] : settings.bindings) {
        flat[flatten_setting_value(id)] = chord ? commands::chord_text(*chord) : std::string();
    }
    std::vector<std::string> lines;
    for (const auto& [id, chord] : flat) lines.push_back("bind\t" + id + "\t" + chord);
    return lines;
}

std::string settings_text(const Settings& settings) {
    std::string out;
    out.reserve(2048);
    auto add = [&out](std::string_view line) {
        out += line;
        out += '\n';
    };
    add("defaults\t" + std::to_string(kSettingsGeneration));
    for (const std::string& line : write_settings_lines(settings)) add(line);
    for (const std::string& line : write_open_with_lines(settings)) add(line);
    add("backdrop_opacity\t" + setting_number_text(settings.backdrop_opacity));
    for (std::size_t i = 0; i < kSurfaceCount; ++i) {
        if (const std::optional<float>& v = settings.surfaces.values[i]) {
            add(std::string(kOpacityPrefix) + std::string(kSurfaceNames[i]) + "\t" + setting_number_text(*v));
        }
    }
    add("sound_volume\t" + setting_number_text(settings.sound_volume));
    add("indent_width\t" + setting_number_text(settings.indent_width));
    add("decode_threads\t" + setting_number_text(settings.decode_threads));
    add("suggested_properties\t" + flatten_setting_value(format_property_specs(settings.suggested_properties)));
    add("daily_format\t" + flatten_setting_value(settings.daily_format));
    add("weekly_format\t" + flatten_setting_value(settings.weekly_format));
    add("monthly_format\t" + flatten_setting_value(settings.monthly_format));
    std::string panels;
    for (std::size_t i = 0; i < settings.pinned_panels.size(); ++i) {
        if (i) panels += ',';
        panels += settings.pinned_panels[i];
    }
    add("pinned_panels\t" + flatten_setting_value(panels));
    if (settings.settings_size) {
        add("settings_size\t" + setting_number_text(settings.settings_size->width) + "x" +
            setting_number_text(settings.settings_size->height));
    }
    for (const std::string& line : write_bind_lines(settings)) add(line);
    for (const std::string& line : settings.kept_lines) add(line);
    return out;
}

}  // namespace tavrik

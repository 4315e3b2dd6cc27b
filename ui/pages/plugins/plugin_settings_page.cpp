#include "ui/pages/plugins/plugin_settings_page.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include <fmt/format.h>

#include "fs/atomic_write.h"
#include "fs/disk_file.h"
#include "plugin/plugin_store.h"
#include "shared/ascii_trim.h"
#include "shared/color.h"
#include "shared/number.h"
#include "shared/text_case.h"
#include "ui/kit/paint/icon_names.h"
#include "ui/kit/widgets/buttons.h"
#include "ui/kit/widgets/chips_field.h"
#include "ui/kit/widgets/color_picker.h"
#include "ui/kit/widgets/dropdown.h"
#include "ui/kit/widgets/kit_support.h"
#include "ui/kit/widgets/labels.h"
#include "ui/kit/widgets/placed_panels.h"
#include "ui/kit/widgets/setting_rows.h"
#include "ui/kit/widgets/text_fields.h"
#include "ui/pages/plugins/detail_section.h"
#include "ui/views/view_parts/show_view_part.h"

namespace tavrik {
namespace {


bool secret_text(const PluginSetting& setting) {
    const auto* text = std::get_if<TextSetting>(&setting.kind);
    return text && text->secret;
}

std::string secret_name(const PluginSetting& setting) { return "setting." + setting.key; }

bool secret_kept(const PluginSettingsPage& page, const PluginSetting& setting) {
    return page.store.secrets.contains(secret_name(setting));
}

std::optional<std::uint64_t> modified_time(const std::filesystem::path& path) {
    const auto known = modified_and_size(path);
    if (!known) return std::nullopt;
    return known->first;
}

// The store in the file, none for a missing file, or why it can't be used.
Result<std::optional<Store>> read_store_file(const std::filesystem::path& path) {
    FsResult<std::string> text = read_disk_file(path);
    if (!text) {
        if (text.kind() == FsErrorKind::not_found) return std::optional<Store>{};
        return make_error(text.error());
    }
    Result<Store> store = parse_store(*text);
    if (!store) return std::move(store).take_error();
    return std::optional<Store>(std::move(store).value());
}

Result<void> keep_secret(PluginSettingsPage& page, const PluginSetting& setting, std::string_view text) {
    if (!page.keychain.store) return make_error("secret settings can't be kept: there's no keychain");
    return set_secret_setting(page.keychain, page.store, setting, text);
}

double number_of(const NumberSetting& number, const Value& value) {
    if (const std::int64_t* i = value.as_integer()) return static_cast<double>(*i);
    if (const double* d = value.as_float()) return *d;
    return number.min;
}

std::optional<double> read_decimal(std::string_view text) {
    double out = 0.0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, out);
    if (ec != std::errc() || ptr != end || !std::isfinite(out)) return std::nullopt;
    return out;
}

std::string text_of(const Value& value) {
    const std::string* text = value.as_text();
    return text ? *text : std::string();
}

struct SettingEditor {
    PluginSettingsPage& page;
    PageContext& context;
    const KitContext kit;
    const PluginSetting& setting;
    const Value current;
    const Id id;

    std::optional<Value> draw();
    std::optional<Value> number(const NumberSetting& n);
    std::optional<Value> text(const TextSetting& t);
    std::optional<Value> choice(const ChoiceSetting& c);
    std::optional<Value> multichoice(const MultichoiceSetting& m);
    std::optional<Value> list(const ListSetting& l);
    std::optional<Value> color();
    std::optional<Value> path_field(std::string_view icon, std::string_view hint);
    ImRect row(std::string_view icon, float width, std::optional<std::string_view> description = std::nullopt) {
        if (!description && !setting.description.empty()) description = setting.description;
        return setting_row(kit, builtin_icon_or_none(icon), setting.label, description, width);
    }
};

std::optional<Value> SettingEditor::draw() {
    return std::visit(
        [&](const auto& kind) -> std::optional<Value> {
            using Kind = std::decay_t<decltype(kind)>;
            if constexpr (std::is_same_v<Kind, SwitchSetting>) {
                const ImRect area = row("check", 160.0f);
                const bool* b = current.as_bool();
                bool on = b && *b;
                if (toggle_switch(kit, centred({area.Max.x - 22.0f, area.GetCenter().y}, 44.0f, 28.0f), id, on))
                    return Value(on);
                return std::nullopt;
            } else if constexpr (std::is_same_v<Kind, NumberSetting>) {
                return number(kind);
            } else if constexpr (std::is_same_v<Kind, TextSetting>) {
                return text(kind);
            } else if constexpr (std::is_same_v<Kind, ChoiceSetting>) {
                return choice(kind);
            } else if constexpr (std::is_same_v<Kind, MultichoiceSetting>) {
                return multichoice(kind);
            } else if constexpr (std::is_same_v<Kind, ListSetting>) {
                return list(kind);
            } else if constexpr (std::is_same_v<Kind, ColorSetting>) {
                return color();
            } else if constexpr (std::is_same_v<Kind, NoteSetting>) {
                return path_field("file", "A note's path in the vault");
            } else {
                return path_field("folder", "A folder's path in the vault");
            }
        },
        setting.kind);
}

std::optional<Value> SettingEditor::number(const NumberSetting& n) {
    const double value = number_of(n, current);
    if (n.style == NumberStyle::Field) {
        const ImRect area = row("number", 160.0f);
        const float cy = area.GetCenter().y;
        const std::optional<std::string> typed =
            line_field(kit, ImRect(area.Min.x, cy - 15.0f, area.Max.x, cy + 15.0f), id, number_text(n, value), n.unit);
        if (!typed) return std::nullopt;
        const std::optional<double> read = read_decimal(*typed);
        if (!read) return std::nullopt;
        return number_value(n, *read);
    }
    const std::string unit = n.unit.empty() ? std::string() : " " + n.unit;
    float shown = static_cast<float>(value);
    if (n.style == NumberStyle::Stepper) {
        const ImRect area = row("number", 160.0f);
        if (stepper(kit, area, id, shown, unit, static_cast<float>(n.step), static_cast<float>(n.min),
                    static_cast<float>(n.max)))
            return number_value(n, shown);
        return std::nullopt;
    }
    const ImRect area = row("number", 240.0f);
    const float cy = area.GetCenter().y;
    GalleyPtr label = face_text(kit, number_text(n, value) + unit, 12.5f, 450.0f, kit.theme.text_muted, 200.0f);
    draw_text(region_painter(), label, {area.Max.x - width_of(label), cy - height_of(label) / 2},
              kit.theme.text_muted);
    if (slider(kit, ImRect(area.Min.x, cy - 12.0f, area.Max.x - 78.0f, cy + 12.0f), id, shown,
               static_cast<float>(n.min), static_cast<float>(n.max), static_cast<float>(n.step)))
        return number_value(n, shown);
    return std::nullopt;
}

std::optional<Value> SettingEditor::text(const TextSetting& t) {
    const ImRect area = row(t.secret ? "alert" : "text", 220.0f);
    const float cy = area.GetCenter().y;
    const bool kept = t.secret && secret_kept(page, setting);
    const std::string shown = t.secret ? std::string() : text_of(current);
    const std::string hint = kept ? std::string("Saved; type to replace it") : t.placeholder;
    const std::optional<std::string> typed =
        line_field(kit, ImRect(area.Min.x, cy - 15.0f, area.Max.x, cy + 15.0f), id, shown, hint);
    if (!typed) return std::nullopt;
    return Value(*typed);
}

std::optional<Value> SettingEditor::choice(const ChoiceSetting& c) {
    if (c.options.empty()) return std::nullopt;
    const std::size_t chosen = chosen_option(c.options, current);
    std::optional<std::string> description;
    const std::string& extra = c.options[chosen].description;
    if (!extra.empty()) description = setting.description.empty() ? extra : setting.description + "\n" + extra;
    std::vector<std::string> labels;
    for (const SettingOption& o : c.options) labels.push_back(o.label);
    std::optional<std::size_t> picked;
    if (c.style == ChoiceStyle::Segmented) {
        float widest = 0.0f;
        for (const std::string& l : labels)
            widest = std::max(widest, width_of(face_text(kit, l, 13.0f, 600.0f, kit.theme.text, 10000.0f)));
        const float each = std::max(widest + 24.0f, 88.0f);
        const float width = std::min(each * static_cast<float>(labels.size()) + 8.0f,
                                     std::max(available_width() - 240.0f, 200.0f));
        const ImRect area = row("list", width, description);
        const float cy = area.GetCenter().y;
        picked = segmented_choice(kit, ImRect(area.Max.x - width, cy - 16.0f, area.Max.x, cy + 16.0f), id, labels,
                                  chosen);
    } else {
        const ImRect area = row("list", 200.0f, description);
        const float cy = area.GetCenter().y;
        picked = dropdown(kit, ImRect(area.Max.x - 200.0f, cy - 16.0f, area.Max.x, cy + 16.0f), id, labels, chosen);
    }
    if (!picked || *picked == chosen || *picked >= c.options.size()) return std::nullopt;
    return c.options[*picked].value;
}

std::optional<Value> SettingEditor::multichoice(const MultichoiceSetting& m) {
    row("list", 0.0f);
    const ValueList* list = current.as_list();
    const ValueList empty;
    const ValueList& values = list ? *list : empty;
    std::vector<Chip> chips;
    for (const SettingOption& o : m.options) {
        const bool marked = std::find(values.begin(), values.end(), o.value) != values.end();
        chips.push_back(Chip{.icon = marked ? builtin_icon_or_none("check") : Icon{}, .label = o.label, .plain = !marked});
    }
    const ChipsResponse r = chips_field(kit, id, chips, 0.0f);
    if (!r.clicked || *r.clicked >= m.options.size()) return std::nullopt;
    return Value(toggled_choice(values, m.options[*r.clicked].value));
}

std::optional<Value> SettingEditor::list(const ListSetting& l) {
    row("list", 0.0f);
    const ValueList* list = current.as_list();
    ValueList values = list ? *list : ValueList{};
    std::vector<Chip> chips;
    for (const Value& v : values) chips.push_back(Chip{.label = text_of(v), .removable = true});
    const ChipsResponse r = chips_field(kit, id, chips, 0.0f);
    if (r.removed && *r.removed < values.size()) {
        values.erase(values.begin() + static_cast<std::ptrdiff_t>(*r.removed));
        return Value(std::move(values));
    }
    const Id add = id_with(id, "add");
    std::optional<std::string> added = add_item_field(kit, add, l.placeholder.empty() ? "Add\u2026" : l.placeholder);
    if (setting.suggest && page.views) {
        const std::string* typed = gui().memory().get<std::string>(add);
        const FieldSuggestions offers = field_suggestions(page, setting.key, typed ? *typed : std::string_view(), ImGui::GetTime());
        if (offers.waiting) gui().request_repaint_after(kSuggestPause);
        for (const std::string& answer : offers.texts) {
            ImGui::PushID(answer.c_str());
            if (muted_row(kit, answer).clicked) added = answer;
            ImGui::PopID();
        }
    }
    if (!added) return std::nullopt;
    suggestions_used(page, setting.key);
    values.emplace_back(*added);
    return Value(std::move(values));
}

std::optional<Value> SettingEditor::color() {
    const ImRect area = row("appearance", 170.0f);
    const float cy = area.GetCenter().y;
    const std::string* text = current.as_text();
    const std::string shown = text ? *text : std::string("#808080");
    std::optional<Value> out;
    if (const std::optional<Color> picked =
            color_picker(kit, id_with(id, "pick"), parse_hex_color(shown), {area.Min.x + 14.0f, cy}))
        out = Value(format_color(*picked));
    if (const std::optional<std::string> typed = line_field(
            kit, ImRect(area.Min.x + 36.0f, cy - 15.0f, area.Max.x, cy + 15.0f), id_with(id, "hex"), shown, "#rrggbb"))
        out = Value(*typed);
    return out;
}

std::optional<Value> SettingEditor::path_field(std::string_view icon, std::string_view hint) {
    const ImRect area = row(icon, 220.0f);
    const float cy = area.GetCenter().y;
    const std::optional<std::string> typed =
        line_field(kit, ImRect(area.Min.x, cy - 15.0f, area.Max.x, cy + 15.0f), id, text_of(current), hint);
    if (!typed) return std::nullopt;
    return Value(*typed);
}

}  // namespace

Icon PluginSettingsPage::icon() const { return builtin_icon_or_none("plugin"); }

void PluginSettingsPage::ui(PageContext& context) { plugin_settings_form(*this, context); }

std::unique_ptr<PluginSettingsPage> new_plugin_settings_page(const PluginManifest& manifest,
                                                             std::filesystem::path store_path,
                                                             std::shared_ptr<SecretStore> keychain,
                                                             std::shared_ptr<PluginViews> views) {
    auto page = std::make_unique<PluginSettingsPage>();
    page->page_id = "plugin:" + manifest.id;
    page->plugin_id = manifest.id;
    page->name = manifest.name;
    page->settings = manifest.settings;
    page->store_path = std::move(store_path);
    page->keychain = SecretHandle{manifest.id, std::move(keychain)};
    page->views = std::move(views);
    page->file_time = modified_time(page->store_path);
    Result<std::optional<Store>> read = read_store_file(page->store_path);
    // A file that exists but can't be read is kept from being overwritten, as a broken one is.
    if (!read)
        page->load_error = fmt::format(
            "Its store can't be read ({}), so nothing here is saved until it's fixed or removed.", read.error());
    else if (*read)
        page->store = std::move(**read);
    return page;
}

Value setting_value(const PluginSettingsPage& page, const PluginSetting& setting) {
    if (secret_text(setting)) return Value(secret_kept(page, setting) ? std::string("saved") : std::string());
    return stored_setting_value(page.store, setting);
}

std::optional<std::string> save_plugin_store(PluginSettingsPage& page) {
    Result<std::string> text = store_text(page.store);
    if (!text) return text.error();
    std::error_code ec;
    std::filesystem::create_directories(page.store_path.parent_path(), ec);
    if (ec) return ec.message();
    FsResult<void> written = atomic_write(page.store_path, *text);
    if (!written) return written.error();
    // The page's own write is not read back.
    page.file_time = modified_time(page.store_path);
    return std::nullopt;
}

void refresh_plugin_store(PluginSettingsPage& page) {
    if (page.load_error) return;
    const std::optional<std::uint64_t> now = modified_time(page.store_path);
    if (now == page.file_time) return;
    page.file_time = now;
    if (!now) return;
    Result<std::optional<Store>> read = read_store_file(page.store_path);
    if (read && *read) page.store = std::move(**read);
}

void apply_setting_value(PluginSettingsPage& page, PageContext& context, const PluginSetting& setting,
                         const Value& value) {
    if (page.load_error) return;
    refresh_plugin_store(page);
    Result<void> set = secret_text(setting) ? keep_secret(page, setting, text_of(value))
                                            : set_setting_value(page.store, page.settings, setting.key, value);
    std::optional<std::string> error;
    if (!set)
        error = set.error();
    else
        error = save_plugin_store(page);
    if (error) {
        page.notice = std::move(error);
        return;
    }
    page.notice.reset();
    context.push(settings_action::PluginSettingChanged{page.plugin_id, setting.key});
}

void reset_plugin_settings(PluginSettingsPage& page, PageContext& context) {
    if (page.load_error) return;
    std::optional<std::string> failed;
    for (const PluginSetting& setting : page.settings) {
        if (secret_text(setting)) {
            // A secret that couldn't be deleted stays listed and says why.
            if (Result<void> done = keep_secret(page, setting, ""); !done) {
                if (!failed) failed = done.error();
                continue;
            }
        } else {
            page.store.settings.erase(setting.key);
        }
        context.push(settings_action::PluginSettingChanged{page.plugin_id, setting.key});
    }
    std::optional<std::string> saved = save_plugin_store(page);
    page.notice = saved ? std::move(saved) : std::move(failed);
}

std::vector<const PluginSetting*> shown_settings(const PluginSettingsPage& page) {
    std::vector<const PluginSetting*> out;
    for (const PluginSetting& s : page.settings) {
        if (s.visible_if) {
            const auto it = std::find_if(page.settings.begin(), page.settings.end(),
                                         [&](const PluginSetting& o) { return o.key == *s.visible_if; });
            if (it == page.settings.end()) continue;
            const Value v = setting_value(page, *it);
            const bool* on = v.as_bool();
            if (!on || !*on) continue;
        }
        out.push_back(&s);
    }
    return out;
}

std::string number_text(const NumberSetting& number, double value) {
    if (number.integer) return fmt::format("{}", std::llround(value));
    return plain_decimal(value);
}

Value number_value(const NumberSetting& number, double value) {
    if (number.integer) return Value(static_cast<std::int64_t>(std::llround(value)));
    return Value(value);
}

std::size_t chosen_option(const std::vector<SettingOption>& options, const Value& current) {
    for (std::size_t i = 0; i < options.size(); ++i)
        if (options[i].value == current) return i;
    return 0;
}

ValueList toggled_choice(const ValueList& current, const Value& value) {
    ValueList out;
    bool had = false;
    for (const Value& v : current) {
        if (v == value)
            had = true;
        else
            out.push_back(v);
    }
    if (!had) out.push_back(value);
    return out;
}

std::optional<std::string> line_field(const KitContext& kit, const ImRect& rect, Id id, std::string_view value,
                                      std::string_view hint) {
    std::optional<std::string> out;
    placed_ui(ImRect(rect.Min.x, rect.GetCenter().y - 15.0f, rect.Max.x, rect.GetCenter().y + 15.0f),
              [&] { out = commit_field(kit, id, value, hint); });
    return out;
}

void plugin_settings_form(PluginSettingsPage& page, PageContext& context) {
    const KitContext kit = context.kit();
    refresh_plugin_store(page);
    if (page.load_error) hint_text(kit, *page.load_error, kit.theme.danger, kit_icons::alert);
    if (page.notice) hint_text(kit, *page.notice, kit.theme.danger, kit_icons::alert);

    // Applying a value changes the store, never the settings walked here.
    std::string group;
    for (const PluginSetting* shown : shown_settings(page)) {
        const PluginSetting& setting = *shown;
        if (setting.group != group) {
            group = setting.group;
            if (!group.empty()) section_title(kit, upper_text(group), 0.0f);
        }
        const Id id = id_with(id_with(make_id("plugin-setting"), page.plugin_id), setting.key);
        SettingEditor editor{page, context, kit, setting, setting_value(page, setting), id};
        if (std::optional<Value> changed = editor.draw()) apply_setting_value(page, context, setting, *changed);
    }

    allocate_rect(available_width(), 12.0f);
    if (button_row(kit, builtin_icon_or_none("reset"), "Defaults",
                   "Puts every setting back as the plugin ships it, secret ones included.", "Reset"))
        reset_plugin_settings(page, context);
}

FieldSuggestions field_suggestions(PluginSettingsPage& page, std::string_view key, std::string_view typed, double now) {
    FieldSuggestions out;
    if (!page.views) return out;
    PluginSettingsPage::Suggesting& field = page.suggesting[std::string(key)];
    const std::string query(trim_ascii_space(typed));
    if (query != field.typed) {
        field.typed = query;
        field.since = now;
    }
    if (query.empty()) return out;
    if (query != field.asked) {
        if (now - field.since < kSuggestPause) {
            out.waiting = true;
            return out;
        }
        push_suggestion_query(*page.views, PluginViewKey{page.plugin_id, std::string(kSettingsViewId), std::nullopt},
                              std::string(key), query);
        field.asked = query;
    }
    const std::optional<SuggestionAnswer> answer = view_suggestions(*page.views, page.plugin_id, kSettingsViewId, key);
    if (answer && answer->query == query)
        for (const ListItem& item : answer->items) out.texts.push_back(item.text);
    return out;
}

void suggestions_used(PluginSettingsPage& page, std::string_view key) {
    if (!page.views) return;
    take_view_suggestions(*page.views, page.plugin_id, kSettingsViewId, key);
    if (auto field = page.suggesting.find(key); field != page.suggesting.end()) field->second = {};
}

}  // namespace tavrik

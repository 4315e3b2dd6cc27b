#include "ui/pages/settings/number_settings.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <optional>

namespace tavrik {

namespace {

constexpr std::array<NumberSettingRow, 9> kRows = {{
    {"font_size", &Settings::font_size, 12.0f, 24.0f, 1.0f, " pt"},
    {"scroll_speed", &Settings::scroll_speed, 0.25f, 3.0f, 0.25f, "\u00d7"},
    {"line_width", &Settings::line_width, 520.0f, 1200.0f, 20.0f, " px"},
    {"rule_width", &Settings::rule_width, 1.0f, 6.0f, 1.0f, " px"},
    {"autosave_delay", &Settings::autosave_delay, 1.0f, 30.0f, 1.0f, " s"},
    {"backdrop_opacity", &Settings::backdrop_opacity, 0.3f, 1.0f, 0.05f, "%"},
    {"sound_volume", &Settings::sound_volume, 0.0f, 1.0f, 0.05f, "%"},
    {"indent_width", &Settings::indent_width, 1.0f, 8.0f, 1.0f, " spaces", true, true},
    {"decode_threads", &Settings::decode_threads, 1.0f, 8.0f, 1.0f, "", true},
}};

}  // namespace

std::span<const NumberSettingRow> number_settings() { return kRows; }

const NumberSettingRow& number_row_of(float Settings::*field) {
    for (const NumberSettingRow& row : number_settings()) {
        if (row.field == field) return row;
    }
    assert(false && "every number setting has a row");
    return kRows.front();
}

std::optional<float> kept_setting_number(const NumberSettingRow& setting, float value) {
    if (setting.whole) value = std::round(value);
    if (setting.refuse_outside && (value < setting.low || value > setting.high)) return std::nullopt;
    return std::clamp(value, setting.low, setting.high);
}

}  // namespace tavrik

#pragma once
// The settings that are numbers, one row each: the key the settings file stores it under, its
// field, its range, and its stepper's step and unit on the settings pages. The file reader
// brings every number it reads into the row's range; the pages step within it.

#include <span>
#include <string_view>

#include "ui/pages/settings/settings.h"

namespace tavrik {

struct NumberSettingRow {
    std::string_view key;
    float Settings::*field;
    float low;
    float high;
    float step;
    std::string_view unit;
    // Read as a whole number, halves away from zero.
    bool whole = false;
    // A value outside the range is not taken at all (the field keeps what it had) rather than
    // brought to the nearest end.
    bool refuse_outside = false;
};

std::span<const NumberSettingRow> number_settings();

// The row of a field; every number field of `Settings` has one.
const NumberSettingRow& number_row_of(float Settings::*field);

// A number read from the file for this setting, as it is kept: rounded when whole, then brought
// into the range, or none when the row refuses it there.
std::optional<float> kept_setting_number(const NumberSettingRow& setting, float value);

}  // namespace tavrik

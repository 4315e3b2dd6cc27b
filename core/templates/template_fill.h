#pragma once
// Filling a parsed template: fields and calls become values, literal text stays, questions
// take the dialog's answers, plugin calls take their results, and the caret is placed.
// Dates use the daily-note pattern language, in the local time zone.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/dates/civil_date.h"
#include "core/templates/template_parse.h"

namespace tavrik {

struct TemplateContext {
    std::string title;
    std::string folder;  // up to the note's last "/"; empty at the vault's top
    std::string path;
    std::string selection;
    std::string clipboard;
    CivilDate date;
};

struct TemplateQuestion {
    enum class Kind { Prompt, Choice };
    Kind kind = Kind::Prompt;
    std::string prompt;        // Prompt
    std::string default_text;  // Prompt
    std::string placeholder;   // Choice
    std::vector<std::string> labels;
    std::vector<std::string> values;

    friend bool operator==(const TemplateQuestion&, const TemplateQuestion&) = default;
};

struct TemplatePluginCall {
    std::string module;
    std::string function;
    std::vector<TemplateValue> args;

    friend bool operator==(const TemplatePluginCall&, const TemplatePluginCall&) = default;
};

struct TemplateCallKind {
    enum class Kind { BuiltIn, Caret, Question, PluginFunction, Other };
    Kind kind = Kind::Other;
    std::optional<TemplateQuestion> question;
    std::optional<TemplatePluginCall> plugin;
};

struct FilledTemplate {
    std::string text;
    std::optional<std::size_t> caret;  // in Unicode scalar values from the start
};

TemplateCallKind classify_template_call(const TemplateCall& call);
std::vector<TemplateQuestion> template_questions(const std::vector<TemplatePart>& parts);
std::vector<TemplatePluginCall> template_plugin_calls(const std::vector<TemplatePart>& parts);

// Answers pair with the questions, plugin results with the plugin calls, by position.
FilledTemplate fill_template(const std::vector<TemplatePart>& parts, const TemplateContext& context,
                             const std::vector<std::string>& answers,
                             const std::vector<std::optional<std::string>>& plugin_results);

// The date with the current local time of day, through a date-language pattern.
std::optional<std::string> format_template_date(const CivilDate& date, std::string_view pattern);
// A number of days, or a text "P3D", "-P1W", "P2M", "P1Y".
std::optional<CivilDate> shift_template_date(const CivilDate& date, const TemplateValue& by);

std::string template_format_arg(const TemplateCall& call, std::string_view fallback);
std::string template_value_text(const TemplateValue& value);
std::vector<std::string> template_value_texts(const TemplateValue& value);

}  // namespace tavrik

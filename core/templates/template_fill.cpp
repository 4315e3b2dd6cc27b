#include "core/templates/template_fill.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "core/daily/daily_note.h"
#include "core/dates/dates.h"
#include "core/dates/time_pattern.h"

namespace tavrik {

namespace {

constexpr std::int64_t INT32_LO = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t INT32_HI = std::numeric_limits<std::int32_t>::max();

const TemplateValue* arg_at(const TemplateCall& call, std::size_t i) {
    if (!call.args || call.args->size() <= i) return nullptr;
    return &(*call.args)[i];
}

const std::string* text_arg(const TemplateCall& call, std::size_t i) {
    const TemplateValue* v = arg_at(call, i);
    return v ? std::get_if<std::string>(&v->value) : nullptr;
}

// A number cut toward zero, within the signed 32-bit range.
std::optional<std::int64_t> whole_days(double v) {
    if (!std::isfinite(v)) return std::nullopt;
    const double cut = std::trunc(v);
    if (cut < static_cast<double>(INT32_LO) || cut > static_cast<double>(INT32_HI))
        return std::nullopt;
    return static_cast<std::int64_t>(cut);
}

std::size_t scalar_count(std::string_view s) {
    std::size_t n = 0;
    for (unsigned char c : s) {
        if ((c & 0xC0) != 0x80) ++n;
    }
    return n;
}

std::optional<std::string> dated(std::optional<CivilDate> date, std::string_view pattern) {
    if (!date) return std::nullopt;
    return format_template_date(*date, pattern);
}

std::optional<std::string> brace_value(const TemplateBrace& field, const TemplateContext& ctx) {
    auto pattern = [&](std::string_view fallback) -> std::string {
        return field.format ? *field.format : std::string(fallback);
    };
    const std::string& n = field.name;
    if (n == "date") return format_template_date(ctx.date, pattern("YYYY-MM-DD"));
    if (n == "time") return format_template_date(ctx.date, pattern("HH:mm"));
    if (n == "tomorrow") return dated(add_days(ctx.date, 1), pattern("YYYY-MM-DD"));
    if (n == "yesterday") return dated(add_days(ctx.date, -1), pattern("YYYY-MM-DD"));
    if (n == "title") return ctx.title;
    if (n == "folder") return ctx.folder;
    if (n == "path") return ctx.path;
    if (n == "selection") return ctx.selection;
    if (n == "clipboard") return ctx.clipboard;
    return std::nullopt;
}

std::optional<std::string> builtin_value(const TemplateCall& call, const TemplateContext& ctx) {
    const std::string& module = call.names[1];
    const std::string& fn = call.names[2];
    if (module == "date") {
        if (fn == "now" || fn == "today") {
            std::optional<CivilDate> date = ctx.date;
            if (const TemplateValue* by = arg_at(call, 1))
                date = shift_template_date(ctx.date, *by);
            return dated(date, template_format_arg(call, "YYYY-MM-DD"));
        }
        if (fn == "tomorrow")
            return dated(add_days(ctx.date, 1), template_format_arg(call, "YYYY-MM-DD"));
        if (fn == "yesterday")
            return dated(add_days(ctx.date, -1), template_format_arg(call, "YYYY-MM-DD"));
        if (fn == "weekday") {
            std::int64_t n = 0;
            if (const TemplateValue* v = arg_at(call, 1)) {
                if (const double* d = std::get_if<double>(&v->value)) {
                    auto days = whole_days(*d);
                    if (!days) return std::nullopt;
                    n = *days;
                }
            }
            const std::int64_t today = days_from_civil(ctx.date);
            const auto sunday = add_days(ctx.date, -static_cast<std::int64_t>(weekday_of(today)));
            if (!sunday) return std::nullopt;
            return dated(add_days(*sunday, n), template_format_arg(call, "YYYY-MM-DD"));
        }
        return std::nullopt;
    }
    if (module == "file") {
        if (fn == "title") return ctx.title;
        if (fn == "path") return ctx.path;
        if (fn == "selection") return ctx.selection;
        if (fn == "folder") {
            const TemplateValue* first = arg_at(call, 0);
            if (first && first->value == TemplateValue{true}.value) return ctx.folder;
            const std::size_t slash = ctx.folder.rfind('/');
            return slash == std::string::npos ? ctx.folder : ctx.folder.substr(slash + 1);
        }
        if (fn == "creation_date" || fn == "last_modified_date") {
            return format_template_date(ctx.date, template_format_arg(call, "YYYY-MM-DD HH:mm"));
        }
        return std::nullopt;
    }
    if (module == "system" && fn == "clipboard") return ctx.clipboard;
    return std::nullopt;
}

}  // namespace

TemplateCallKind classify_template_call(const TemplateCall& call) {
    TemplateCallKind out;
    if (call.names.size() < 3) return out;
    if (call.names.size() > 3) {
        // A plugin's template key is its id, whose dots stay: "tp.author.plugin.name".
        std::string module = call.names[1];
        for (std::size_t i = 2; i + 1 < call.names.size(); ++i) module += "." + call.names[i];
        out.kind = TemplateCallKind::Kind::PluginFunction;
        out.plugin = TemplatePluginCall{std::move(module), call.names.back(),
                                        call.args ? *call.args : std::vector<TemplateValue>{}};
        return out;
    }
    const std::string& module = call.names[1];
    const std::string& fn = call.names[2];
    if (module == "file" && fn == "cursor") {
        out.kind = TemplateCallKind::Kind::Caret;
    } else if (module == "date" || module == "file") {
        out.kind = TemplateCallKind::Kind::BuiltIn;
    } else if (module == "system" && (fn == "prompt" || fn == "suggester")) {
        out.kind = TemplateCallKind::Kind::Question;
        TemplateQuestion q;
        if (fn == "prompt") {
            if (const std::string* p = text_arg(call, 0)) q.prompt = *p;
            if (const TemplateValue* d = arg_at(call, 1)) q.default_text = template_value_text(*d);
        } else {
            q.kind = TemplateQuestion::Kind::Choice;
            if (const std::string* p = text_arg(call, 3)) q.placeholder = *p;
            if (const TemplateValue* labels = arg_at(call, 0))
                q.labels = template_value_texts(*labels);
            const TemplateValue* values = arg_at(call, 1);
            q.values = values ? template_value_texts(*values) : q.labels;
        }
        out.question = std::move(q);
    } else if (module == "system") {
        out.kind = TemplateCallKind::Kind::BuiltIn;
    } else {
        out.kind = TemplateCallKind::Kind::PluginFunction;
        out.plugin =
            TemplatePluginCall{module, fn, call.args ? *call.args : std::vector<TemplateValue>{}};
    }
    return out;
}

std::vector<TemplateQuestion> template_questions(const std::vector<TemplatePart>& parts) {
    std::vector<TemplateQuestion> out;
    for (const TemplatePart& part : parts) {
        if (const auto* c = std::get_if<TemplateCallPart>(&part)) {
            auto kind = classify_template_call(c->call);
            if (kind.question) out.push_back(std::move(*kind.question));
        }
    }
    return out;
}

std::vector<TemplatePluginCall> template_plugin_calls(const std::vector<TemplatePart>& parts) {
    std::vector<TemplatePluginCall> out;
    for (const TemplatePart& part : parts) {
        if (const auto* c = std::get_if<TemplateCallPart>(&part)) {
            auto kind = classify_template_call(c->call);
            if (kind.plugin) out.push_back(std::move(*kind.plugin));
        }
    }
    return out;
}

FilledTemplate fill_template(const std::vector<TemplatePart>& parts, const TemplateContext& context,
                             const std::vector<std::string>& answers,
                             const std::vector<std::optional<std::string>>& plugin_results) {
    FilledTemplate out;
    std::size_t question = 0;
    std::size_t plugin = 0;
    auto place_caret = [&] {
        if (!out.caret) out.caret = scalar_count(out.text);
    };
    for (const TemplatePart& part : parts) {
        if (const auto* lit = std::get_if<TemplateLiteral>(&part)) {
            out.text += lit->text;
        } else if (const auto* brace = std::get_if<TemplateBrace>(&part)) {
            if (brace->name == "cursor") {
                place_caret();
                continue;
            }
            auto value = brace_value(*brace, context);
            out.text += value ? *value : brace->raw;
        } else {
            const auto& call = std::get<TemplateCallPart>(part);
            TemplateCallKind kind = classify_template_call(call.call);
            switch (kind.kind) {
                case TemplateCallKind::Kind::Caret:
                    place_caret();
                    break;
                case TemplateCallKind::Kind::Question: {
                    const TemplateQuestion& q = *kind.question;
                    if (question < answers.size()) {
                        out.text += answers[question];
                    } else if (q.kind == TemplateQuestion::Kind::Prompt) {
                        out.text += q.default_text;
                    } else if (!q.values.empty()) {
                        out.text += q.values.front();
                    }
                    ++question;
                    break;
                }
                case TemplateCallKind::Kind::PluginFunction:
                    if (plugin < plugin_results.size() && plugin_results[plugin]) {
                        out.text += *plugin_results[plugin];
                    } else {
                        out.text += call.raw;
                    }
                    ++plugin;
                    break;
                case TemplateCallKind::Kind::BuiltIn: {
                    auto value = builtin_value(call.call, context);
                    out.text += value ? *value : call.raw;
                    break;
                }
                case TemplateCallKind::Kind::Other:
                    out.text += call.raw;
                    break;
            }
        }
    }
    return out;
}

std::optional<std::string> format_template_date(const CivilDate& date, std::string_view pattern) {
    const std::string items = daily_pattern_to_strftime(pattern);
    if (!is_usable_time_pattern(items)) return std::nullopt;
    DateTimeFields fields{date, std::nullopt};
    if (auto now = local_fields(static_cast<std::int64_t>(unix_now()))) fields.time = now->time;
    return format_time_pattern(fields, items);
}

std::optional<CivilDate> shift_template_date(const CivilDate& date, const TemplateValue& by) {
    if (const double* n = std::get_if<double>(&by.value)) {
        auto days = whole_days(*n);
        if (!days) return std::nullopt;
        return add_days(date, *days);
    }
    const std::string* text = std::get_if<std::string>(&by.value);
    if (!text) return std::nullopt;
    std::string_view s = *text;
    const std::size_t first = s.find_first_not_of(" \t\n\r\f\v");
    if (first == std::string_view::npos) return std::nullopt;
    s = s.substr(first, s.find_last_not_of(" \t\n\r\f\v") - first + 1);
    bool negative = false;
    if (s.starts_with('-')) {
        negative = true;
        s.remove_prefix(1);
    }
    if (!s.starts_with('P') || s.size() < 3) return std::nullopt;
    s.remove_prefix(1);
    const char unit = s.back();
    s.remove_suffix(1);
    if (s.starts_with('+')) s.remove_prefix(1);
    std::int64_t count = 0;
    if (s.empty()) return std::nullopt;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        count = count * 10 + (c - '0');
        if (count > INT32_HI) return std::nullopt;
    }
    if (negative) count = -count;
    switch (unit) {
        case 'D':
            return add_days(date, count);
        case 'W':
            return add_days(date, count * 7);
        case 'M':
            return add_months(date, count);
        case 'Y':
            return add_months(date, count * 12);
        default:
            return std::nullopt;
    }
}

std::string template_format_arg(const TemplateCall& call, std::string_view fallback) {
    const std::string* text = text_arg(call, 0);
    return text && !text->empty() ? *text : std::string(fallback);
}

std::string template_value_text(const TemplateValue& value) {
    if (const auto* s = std::get_if<std::string>(&value.value)) return *s;
    if (const auto* b = std::get_if<bool>(&value.value)) return *b ? "true" : "false";
    if (const auto* n = std::get_if<double>(&value.value)) {
        if (std::fabs(*n) < 1e15 && std::trunc(*n) == *n)
            return std::to_string(static_cast<std::int64_t>(*n));
        char buf[400];
        const auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, *n, std::chars_format::fixed);
        if (ec != std::errc()) return {};
        return std::string(buf, ptr);
    }
    std::string out;
    bool first = true;
    for (const TemplateValue& item : std::get<TemplateValue::List>(value.value)) {
        if (!first) out += ", ";
        first = false;
        out += template_value_text(item);
    }
    return out;
}

std::vector<std::string> template_value_texts(const TemplateValue& value) {
    std::vector<std::string> out;
    if (const auto* list = std::get_if<TemplateValue::List>(&value.value)) {
        for (const TemplateValue& item : *list) out.push_back(template_value_text(item));
    } else {
        out.push_back(template_value_text(value));
    }
    return out;
}

}  // namespace tavrik

#include "script/api/vault_modules.h"

#include <array>
#include <charconv>
#include <cmath>

#include "script/api/api_support.h"
#include "script/api/ask_values.h"
#include "script/api/install_api.h"
#include "script/api/item_options.h"
#include "script/object_types.h"
#include "script/plain_data.h"
#include "script/runtime/host_requests.h"
#include "script/runtime/script_host.h"
#include "script/services/data_formats.h"
#include "shared/ascii_trim.h"
#include "shared/utf8.h"
#include "shared/white_space.h"

namespace tavrik::script::api {

namespace {

// One text argument, then the work on it.
template <typename Work>
NativeFunction text_fn(const char* name, Work work) {
    return module_fn(name, 1, [work](Vm& vm, std::span<Value> args, Value& out) {
        std::string_view text;
        if (!vm.arg_string(args, 0, text)) return false;
        return work(vm, std::string(text), out);
    });
}

template <typename Work>
NativeFunction two_texts_fn(const char* name, Work work) {
    return module_fn(name, 2, [work](Vm& vm, std::span<Value> args, Value& out) {
        std::string_view a, b;
        if (!vm.arg_string(args, 0, a) || !vm.arg_string(args, 1, b)) return false;
        return work(vm, std::string(a), std::string(b), out);
    });
}

// The answer's text, or none for Done and any other data; Failed is raised.
Result<std::optional<std::string>> text_answer(AppAsk question) {
    AskAnswer answer = ask_app(std::move(question));
    if (const auto* f = std::get_if<answer::Failed>(&answer)) return make_error(f->reason);
    const auto* d = std::get_if<answer::Data>(&answer);
    if (d && d->value.as_text()) return std::optional<std::string>(*d->value.as_text());
    return std::optional<std::string>();
}

bool some_note(Vm& vm, std::string_view path, std::string_view text, Value& out) {
    Value p, t, note;
    if (!vm.make_string(path, p) || !vm.make_string(text, t)) return false;
    if (!make_object(vm, ObjectType::Note, {std::move(p), std::move(t)}, note)) return false;
    return make_some(vm, std::move(note), out);
}

// A path whose last segment has no "." names its ".md" note.
std::string note_path(std::string_view path) {
    std::string_view last = path.substr(path.rfind('/') == std::string_view::npos ? 0 : path.rfind('/') + 1);
    if (last.find('.') != std::string_view::npos) return std::string(path);
    return std::string(path) + ".md";
}

// The text a property's value is looked for as.
Result<std::string> value_to_find(const PlainData& data) {
    if (const bool* b = data.as_bool()) return std::string(*b ? "true" : "false");
    if (const std::int64_t* i = data.as_integer()) return std::to_string(*i);
    if (const std::string* t = data.as_text()) return *t;
    if (const double* f = data.as_float()) {
        char buffer[400];
        auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, *f, std::chars_format::fixed);
        if (ec == std::errc() && std::isfinite(*f)) {
            // The shortest fixed form that reads back the same; a whole number has no point.
            return std::string(buffer, end);
        }
        return std::string(std::isnan(*f) ? "nan" : *f > 0 ? "inf" : "-inf");
    }
    return make_error("a property's value to find is text, a number, or true or false");
}

// 1 to 32 bytes of ASCII letters, digits and "+#-_.", after trimming and lower-casing.
Result<std::string> language_name(std::string_view given) {
    std::string lang(trim_ascii_space(given));
    for (char& c : lang) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    const bool fits = !lang.empty() && lang.size() <= 32 && std::all_of(lang.begin(), lang.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || std::string_view("+#-_.").find(c) != std::string_view::npos;
    });
    if (!fits) return make_error(curly(lang) + " isn't a language's name");
    return lang;
}

NativeFunction read_fn() {
    return text_fn("read", [](Vm& vm, std::string path, Value& out) {
        Result<std::optional<std::string>> text = text_answer(ask::ReadNote{path});
        if (!text) return raise(vm, text.error());
        if (!*text) {
            out = Value::none();
            return true;
        }
        return some_note(vm, note_path(path), **text, out);
    });
}

NativeFunction properties_fn() {
    return text_fn("properties", [](Vm& vm, std::string path, Value& out) {
        Result<std::optional<std::string>> text = text_answer(ask::ReadNote{path});
        if (!text) return raise(vm, text.error());
        if (!*text) {
            out = Value::none();
            return true;
        }
        Result<nlohmann::json> properties = front_matter_properties(**text);
        if (!properties) return raise(vm, path + ": its front matter can't be read: " + properties.error());
        Result<Value> v = json_to_value(vm, *properties);
        if (!v) return raise(vm, v.error());
        return make_some(vm, std::move(*v), out);
    });
}

NativeFunction with_property_fn() {
    return module_fn("with_property", 2, [](Vm& vm, std::span<Value> args, Value& out) {
        std::string_view key;
        if (!vm.arg_string(args, 0, key)) return false;
        Result<PlainData> data = value_to_data(vm, args[1]);
        if (!data) return raise(vm, data.error());
        Result<std::string> find = value_to_find(*data);
        if (!find) return raise(vm, find.error());
        return ask_app_list(vm, ask::NotesWithProperty{std::string(key), PlainData(std::move(*find))}, out);
    });
}

NativeFunction open_as_fn() {
    return module_fn("open_as", 2, [](Vm& vm, std::span<Value> args, Value& out) {
        std::string_view path;
        if (!vm.arg_string(args, 0, path)) return false;
        static constexpr std::array<std::string_view, 3> kOptions{"read_only", "code", "language"};
        Result<ValueMap> options = read_options(vm, "notes::open_as", args[1], kOptions);
        if (!options) return raise(vm, options.error());
        Result<std::optional<std::string>> given = read_text_option(*options, "language");
        if (!given) return raise(vm, given.error());
        std::optional<std::string> language;
        if (*given) {
            Result<std::string> name = language_name(**given);
            if (!name) return raise(vm, name.error());
            language = std::move(*name);
        }
        Result<bool> read_only = read_flag_option(*options, "read_only");
        if (!read_only) return raise(vm, read_only.error());
        Result<bool> code = read_flag_option(*options, "code");
        if (!code) return raise(vm, code.error());
        return unit_ask(vm, ask::ShowNoteAs{std::string(path), *read_only, *code || language.has_value(), language}, out);
    });
}

// A position as the application takes it: a negative one counts as 0.
std::uint64_t position(std::int64_t at) { return at < 0 ? 0 : static_cast<std::uint64_t>(at); }

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

// Unicode white space, and the C0 and C1 controls.
bool blank_or_control(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F) || is_unicode_white_space(c); }

// "https://", "http://" or "mailto:" and something after it, with no blank or control in it.
bool is_web_or_mail_address(std::string_view address) {
    const bool scheme = (starts_with_ignoring_case(address, "https://") && address.size() > 8) ||
                        ((starts_with_ignoring_case(address, "http://") || starts_with_ignoring_case(address, "mailto:")) &&
                         address.size() >= 8);
    if (!scheme) return false;
    for (std::size_t i = 0; i < address.size();) {
        if (blank_or_control(next_utf8(address, i))) return false;
    }
    return true;
}

// A link's title: its first line, trimmed, at most 200 characters; none when nothing is left.
std::optional<std::string> link_title_line(std::string_view title) {
    std::string_view line = title.substr(0, title.find('\n'));
    if (line.ends_with('\r')) line.remove_suffix(1);
    line = trim_ascii_space(line);
    std::size_t at = 0;
    for (int n = 0; n < 200 && at < line.size(); ++n) (void)next_utf8(line, at);
    if (at == 0) return std::nullopt;
    return std::string(line.substr(0, at));
}

// ASCII letters, digits and "_", not empty and not starting with a digit.
bool is_template_function_name(std::string_view name) {
    if (name.empty() || (name[0] >= '0' && name[0] <= '9')) return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    });
}

}  // namespace

bool ask_replace(Vm& vm, std::string_view text, std::int64_t from, std::int64_t to) {
    const std::uint64_t a = position(from), b = position(to);
    return ask_app_unit(vm, ask::EditorReplace{std::string(text), std::min(a, b), std::max(a, b)});
}

Result<void> install_notes_module(Module& m, const PermissionSet& held) {
    if (held.contains(Permission::NotesRead)) {
        Result<void> r = add_functions(
            m, {read_fn(),
                text_fn("list", [](Vm& vm, std::string folder, Value& out) {
                    return ask_app_list(vm, ask::ListNotes{folder}, out);
                }),
                text_fn("search", [](Vm& vm, std::string query, Value& out) {
                    return ask_app_list(vm, ask::SearchNotes{query, 50}, out);
                }),
                text_fn("tagged", [](Vm& vm, std::string tag, Value& out) {
                    tag.erase(0, tag.find_first_not_of('#') == std::string::npos ? tag.size() : tag.find_first_not_of('#'));
                    return ask_app_list(vm, ask::TaggedNotes{tag}, out);
                }),
                text_fn("having", [](Vm& vm, std::string key, Value& out) {
                    return ask_app_list(vm, ask::NotesWithProperty{key, std::nullopt}, out);
                }),
                with_property_fn(), properties_fn(),
                text_fn("open", [](Vm& vm, std::string path, Value& out) { return unit_ask(vm, ask::ShowNote{path}, out); }),
                open_as_fn(),
                text_fn("property_types", [](Vm& vm, std::string path, Value& out) {
                    return optional_ask(vm, ask::PropertyTypes{path}, out);
                }),
                text_fn("folder_note", [](Vm& vm, std::string folder, Value& out) {
                    return optional_ask(vm, ask::FolderNote{folder}, out);
                })});
        if (!r) return r;
    }
    if (!held.contains(Permission::NotesWrite)) return {};
    return add_functions(
        m, {two_texts_fn("write", [](Vm& vm, std::string path, std::string text, Value& out) {
                return unit_ask(vm, ask::WriteNote{path, text}, out);
            }),
            two_texts_fn("create", [](Vm& vm, std::string path, std::string text, Value& out) {
                return unit_ask(vm, ask::CreateNote{path, text}, out);
            }),
            two_texts_fn("rename", [](Vm& vm, std::string path, std::string name, Value& out) {
                return unit_ask(vm, ask::RenameNote{path, name}, out);
            }),
            text_fn("delete", [](Vm& vm, std::string path, Value& out) { return unit_ask(vm, ask::DeleteNote{path}, out); })});
}

Result<void> install_hidden_module(Module& m, const PermissionSet&) {
    return add_functions(
        m, {text_fn("hide", [](Vm& vm, std::string path, Value& out) { return unit_ask(vm, ask::SetHidden{path, true}, out); }),
            text_fn("show", [](Vm& vm, std::string path, Value& out) { return unit_ask(vm, ask::SetHidden{path, false}, out); }),
            module_fn("list", 0, [](Vm& vm, std::span<Value>, Value& out) { return ask_app_list(vm, ask::ListHidden{}, out); }),
            text_fn("is_hidden", [](Vm& vm, std::string path, Value& out) { return optional_ask(vm, ask::IsHidden{path}, out); })});
}

Result<void> install_vault_module(Module& m, const PermissionSet&) {
    return add_functions(m, {module_fn("is_sealed", 0, [](Vm& vm, std::span<Value>, Value& out) {
                                 return optional_ask(vm, ask::IsSealed{}, out);
                             })});
}

Result<void> install_links_module(Module& m, const PermissionSet& held) {
    if (held.contains(Permission::LinksOpen)) {
        Result<void> r = add_functions(m, {text_fn("open", [](Vm& vm, std::string address, Value& out) {
            if (Result<void> may = with_host([](ScriptHost& h) { return may_open_links(h); }); !may)
                return raise(vm, may.error());
            const std::string trimmed(trim_ascii_space(address));
            if (!is_web_or_mail_address(trimmed)) return raise(vm, curly(trimmed) + " isn't a web page or a mail address");
            queue_request(req::OpenLink{trimmed});
            return nothing(out);
        })});
        if (!r) return r;
    }
    if (!held.contains(Permission::Net)) return {};
    return add_functions(
        m, {module_fn("on_title", 1, [](Vm& vm, std::span<Value> args, Value& out) {
                if (!arg_function(vm, args, 0)) return false;
                with_host([&](ScriptHost& h) { set_title_handler(h, args[0]); });
                queue_request(req::NameLinks{});
                return nothing(out);
            }),
            module_fn("title", 2, [](Vm& vm, std::span<Value> args, Value& out) {
                std::int64_t id = 0;
                std::string_view title;
                if (!vm.arg_int(args, 0, id) || !vm.arg_string(args, 1, title)) return false;
                queue_request(req::LinkTitle{link_title_line(title), id});
                return nothing(out);
            }),
            module_fn("no_title", 1, [](Vm& vm, std::span<Value> args, Value& out) {
                std::int64_t id = 0;
                if (!vm.arg_int(args, 0, id)) return false;
                if (id < 0) return vm.arg_error(args, 0, "a request's id, 0 or more");
                queue_request(req::LinkTitle{std::nullopt, id});
                return nothing(out);
            })});
}

Result<void> install_editor_module(Module& m, const PermissionSet& held) {
    Result<void> r = add_functions(
        m, {module_fn("path", 0, [](Vm& vm, std::span<Value>, Value& out) { return optional_ask(vm, ask::EditorPath{}, out); }),
            module_fn("note", 0,
                      [](Vm& vm, std::span<Value>, Value& out) {
                          Result<std::optional<std::string>> path = text_answer(ask::EditorPath{});
                          if (!path) return raise(vm, path.error());
                          if (!*path) {
                              out = Value::none();
                              return true;
                          }
                          Result<std::optional<std::string>> text = text_answer(ask::EditorText{});
                          if (!text) return raise(vm, text.error());
                          if (!*text) {
                              out = Value::none();
                              return true;
                          }
                          return some_note(vm, **path, **text, out);
                      }),
            module_fn("text", 0, [](Vm& vm, std::span<Value>, Value& out) { return optional_ask(vm, ask::EditorText{}, out); }),
            module_fn("selection", 0,
                      [](Vm& vm, std::span<Value>, Value& out) { return optional_ask(vm, ask::EditorSelection{}, out); }),
            text_fn("insert", [](Vm& vm, std::string text, Value& out) { return unit_ask(vm, ask::EditorInsert{text}, out); }),
            module_fn("set_selection", 2, [](Vm& vm, std::span<Value> args, Value& out) {
                std::int64_t anchor = 0, head = 0;
                if (!vm.arg_int(args, 0, anchor) || !vm.arg_int(args, 1, head)) return false;
                return unit_ask(vm, ask::SetSelection{position(anchor), position(head)}, out);
            })});
    if (!r) return r;
    if (held.contains(Permission::KeysTake)) {
        r = add_functions(m, {module_fn("take_keys", 1, [](Vm& vm, std::span<Value> args, Value& out) {
                              if (!vm.arg_kind(args, 0, Kind::Bool)) return false;
                              queue_request(req::TakeKeys{args[0].as_bool()});
                              return nothing(out);
                          })});
        if (!r) return r;
    }
    return add_functions(
        m, {text_fn("insert_snippet",
                    [](Vm& vm, std::string snippet, Value& out) { return unit_ask(vm, ask::EditorSnippet{snippet}, out); }),
            module_fn("replace", 3, [](Vm& vm, std::span<Value> args, Value& out) {
                std::int64_t from = 0, to = 0;
                std::string_view text;
                if (!vm.arg_int(args, 0, from) || !vm.arg_int(args, 1, to) || !vm.arg_string(args, 2, text)) return false;
                return ask_replace(vm, text, from, to) && nothing(out);
            })});
}

Result<void> install_templates_module(Module& m) {
    return add_functions(
        m, {module_fn("add", 2, [](Vm& vm, std::span<Value> args, Value& out) {
                std::string_view name;
                if (!vm.arg_string(args, 0, name) || !arg_function(vm, args, 1)) return false;
                if (!is_template_function_name(name))
                    return raise(vm, "templates::add: " + curly(name) +
                                         " can't be called in a template: letters, digits and _ only, not starting with a digit");
                with_host([&](ScriptHost& h) { set_template_handler(h, name, args[1]); });
                queue_request(req::AddTemplateFunction{std::string(name)});
                return nothing(out);
            }),
            module_fn("answer", 2, [](Vm& vm, std::span<Value> args, Value& out) {
                std::int64_t id = 0;
                if (!vm.arg_int(args, 0, id)) return false;
                Result<PlainData> data = value_to_data(vm, args[1]);
                if (!data) return raise(vm, "templates::answer: " + data.error());
                queue_request(req::TemplateAnswer{data_to_text(*data), id});
                return nothing(out);
            })});
}

}  // namespace tavrik::script::api

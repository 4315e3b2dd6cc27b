#include "script/api/surface_bindings.h"

#include <algorithm>
#include <array>
#include <string>

#include "script/api/api_support.h"
#include "script/api/item_options.h"
#include "script/object_types.h"
#include "script/runtime/host_requests.h"
#include "script/names.h"
#include "script/plain_data.h"
#include "script/runtime/script_host.h"

namespace tavrik::script::api {

namespace {

constexpr std::size_t kKeyField = 0;

// A panel or tab: the key checked, its options read, its view kept, the application told.
NativeBody make_surface(SurfaceKind kind) {
    return [kind](Vm& vm, std::span<Value> args, Value& out) {
        std::string_view key;
        if (!vm.arg_string(args, 0, key) || !arg_function(vm, args, 2)) return false;
        const bool panel = kind == SurfaceKind::Panel;
        const char* what = panel ? "a panel" : "a tab";
        if (!raise_if(vm, check_item_key(key))) return false;
        static constexpr std::array<std::string_view, 2> kPanelOptions{"title", "icon"};
        static constexpr std::array<std::string_view, 3> kTabOptions{"title", "icon", "wide"};
        Result<ValueMap> options =
            panel ? read_options(vm, what, args[1], kPanelOptions) : read_options(vm, what, args[1], kTabOptions);
        if (!options) return raise(vm, options.error());
        Result<std::string> title = read_title(*options, what);
        if (!title) return raise(vm, title.error());
        Result<std::optional<std::string>> icon = read_text_option(*options, "icon");
        if (!icon) return raise(vm, icon.error());
        Result<bool> wide = panel ? Result<bool>(false) : read_flag_option(*options, "wide");
        if (!wide) return raise(vm, wide.error());
        const SurfaceKind other = panel ? SurfaceKind::Tab : SurfaceKind::Panel;
        const bool taken = with_host([&](ScriptHost& h) {
            if (has_surface(h, other, key)) return true;
            add_view(h, kind, key, args[2]);
            return false;
        });
        if (taken)
            return raise(vm, curly(key) + (panel ? " names one of its tabs already" : " names one of its panels already"));
        queue_request(req::AddSurface{std::string(key), std::move(*title), std::move(*icon), *wide, kind});
        Value k;
        if (!vm.make_string(key, k)) return false;
        return make_object(vm, panel ? ObjectType::Panel : ObjectType::Tab, {std::move(k)}, out);
    };
}

// A method of a handle of `type`, given its key.
template <typename Work>
NativeBody on_handle(ObjectType type, Work work) {
    return [type, work](Vm& vm, std::span<Value> args, Value& out) {
        const HostObj* self = arg_handle(vm, args, 0, type);
        if (!self) return false;
        return work(vm, std::string(handle_text(self, kKeyField)), args, out);
    };
}

using SetHandler = void (*)(ScriptHost&, std::string_view, Handler);

NativeBody handler_method(ObjectType type, SetHandler set) {
    return on_handle(type, [set](Vm& vm, const std::string& key, std::span<Value> args, Value& out) {
        if (!arg_function(vm, args, 1)) return false;
        with_host([&](ScriptHost& h) { set(h, key, args[1]); });
        return nothing(out);
    });
}

template <typename Request>
NativeBody request_method(ObjectType type) {
    return on_handle(type, [](Vm&, const std::string& key, std::span<Value>, Value& out) {
        queue_request(Request{key});
        return nothing(out);
    });
}

NativeBody suggest_method(ObjectType type) {
    return on_handle(type, [](Vm& vm, const std::string& key, std::span<Value> args, Value& out) {
        std::string_view target, text;
        if (!vm.arg_string(args, 1, target) || !vm.arg_string(args, 2, text)) return false;
        return raise_if(vm, queue_suggestions(vm, key, target, text, args[3])) && nothing(out);
    });
}

NativeBody remove_method(ObjectType type, SurfaceKind kind) {
    return on_handle(type, [kind](Vm&, const std::string& key, std::span<Value>, Value& out) {
        with_host([&](ScriptHost& h) { remove_view_handlers(h, kind, key); });
        queue_request(req::RemoveSurface{key, kind});
        return nothing(out);
    });
}

NativeBody badge_method() {
    return on_handle(ObjectType::Panel, [](Vm& vm, const std::string& key, std::span<Value> args, Value& out) {
        std::int64_t count = 0;
        if (!vm.arg_int(args, 1, count)) return false;
        if (count < 0) return vm.arg_error(args, 1, "a count, 0 or more");
        queue_request(req::SetBadge{count > 0, static_cast<std::uint64_t>(count), key});
        return nothing(out);
    });
}

NativeBody panel_or_tab_method(ObjectType type, SurfaceKind kind, std::string_view method) {
    if (method == "refresh") return request_method<req::RefreshView>(type);
    if (method == "on_click") return handler_method(type, set_click_handler);
    if (method == "on_change") return handler_method(type, set_change_handler);
    if (method == "on_suggest") return handler_method(type, set_suggest_handler);
    if (method == "suggest") return suggest_method(type);
    if (method == "remove") return remove_method(type, kind);
    return {};
}

NativeBody add_command() {
    return [](Vm& vm, std::span<Value> args, Value& out) {
        std::string_view key;
        if (!vm.arg_string(args, 0, key) || !arg_function(vm, args, 2)) return false;
        if (!raise_if(vm, check_item_key(key))) return false;
        static constexpr std::array<std::string_view, 8> kOptions{"title",    "shortcut", "category", "icon",
                                                                  "keywords", "slash",    "snippet",  "block"};
        Result<ValueMap> options = read_options(vm, "a command", args[1], kOptions);
        if (!options) return raise(vm, options.error());
        Result<std::optional<std::string>> snippet = read_text_option(*options, "snippet");
        if (!snippet) return raise(vm, snippet.error());
        if (*snippet && (*snippet)->empty()) snippet = std::optional<std::string>();
        if (*snippet && !with_host([](ScriptHost& h) { return may_use_editor(h); }))
            return raise(vm, with_host([](ScriptHost& h) {
                             return refused_for_permission(
                                 h, "a command's snippet types into the note: it takes the editor permission",
                                 Permission::Editor);
                         }));
        Result<std::string> title = read_title(*options, "a command");
        if (!title) return raise(vm, title.error());
        req::AddCommand spec;
        spec.key = std::string(key);
        spec.title = std::move(*title);
        for (auto [name, field] : {std::pair{"shortcut", &spec.shortcut}, std::pair{"category", &spec.category},
                                   std::pair{"icon", &spec.icon}}) {
            Result<std::optional<std::string>> text = read_text_option(*options, name);
            if (!text) return raise(vm, text.error());
            *field = std::move(*text);
        }
        Result<std::optional<std::string>> keywords = read_text_option(*options, "keywords");
        if (!keywords) return raise(vm, keywords.error());
        if (*keywords && !(*keywords)->empty()) spec.keywords.push_back(std::move(**keywords));
        Result<std::optional<std::string>> slash = read_text_option(*options, "slash");
        if (!slash) return raise(vm, slash.error());
        spec.slash = std::move(*slash);
        Result<bool> block = read_flag_option(*options, "block");
        if (!block) return raise(vm, block.error());
        spec.snippet = std::move(*snippet);
        spec.block = *block;
        with_host([&](ScriptHost& h) { set_command_handler(h, key, args[2]); });
        queue_request(std::move(spec));
        Value k;
        if (!vm.make_string(key, k)) return false;
        return make_object(vm, ObjectType::Command, {std::move(k)}, out);
    };
}

NativeBody run_command() {
    return [](Vm& vm, std::span<Value> args, Value& out) {
        Result<PlainData> data = value_to_data(vm, args[0]);
        const std::string* id = data ? data->as_text() : nullptr;
        if (!id) return raise(vm, "commands::run takes a command: Command::NewNote, or a command's id");
        queue_request(req::RunCommand{*id});
        return nothing(out);
    };
}

// status::add, tools::add: a handle of the checked key; nothing is sent yet.
NativeBody add_item(ObjectType type) {
    return [type](Vm& vm, std::span<Value> args, Value& out) {
        std::string_view key;
        if (!vm.arg_string(args, 0, key)) return false;
        if (!raise_if(vm, check_item_key(key))) return false;
        Value k;
        if (!vm.make_string(key, k)) return false;
        return make_object(vm, type, {std::move(k)}, out);
    };
}

// The first key of `object` (in byte order) that isn't allowed, as "{what} has no option “{key}”".
Result<void> only_keys(const ValueMap& object, std::string_view what, std::span<const std::string_view> allowed) {
    for (const auto& [key, value] : object) {
        if (std::find(allowed.begin(), allowed.end(), key) == allowed.end())
            return make_error(std::string(what) + " has no option " + curly(key));
    }
    return {};
}

NativeBody set_status() {
    return on_handle(ObjectType::Status, [](Vm& vm, const std::string& key, std::span<Value> args, Value& out) {
        Result<PlainData> item = value_to_data(vm, args[1]);
        if (!item) return raise(vm, item.error());
        ValueMap object;
        if (const std::string* text = item->as_text()) object["text"] = PlainData(*text);
        else if (const ValueMap* given = item->as_map()) object = *given;
        else return raise(vm, "a status item is text, or an object with its text");
        static constexpr std::array<std::string_view, 9> kKeys{"text", "icon",  "icon_color", "hint", "command",
                                                               "side", "order", "color",      "card"};
        if (!raise_if(vm, only_keys(object, "a status item", kKeys))) return false;
        queue_request(req::SetStatusItem{key, PlainData(std::move(object))});
        return nothing(out);
    });
}

NativeBody set_tool() {
    return on_handle(ObjectType::Tool, [](Vm& vm, const std::string& key, std::span<Value> args, Value& out) {
        Result<PlainData> item = value_to_data(vm, args[1]);
        if (!item) return raise(vm, item.error());
        const ValueMap* object = item->as_map();
        if (!object) return raise(vm, "a formatting bar button is an object with its icon and command");
        static constexpr std::array<std::string_view, 10> kKeys{"icon",  "text", "hint",    "command", "zone",
                                                                "group", "order", "on", "enabled", "color"};
        if (!raise_if(vm, only_keys(*object, "a formatting bar button", kKeys))) return false;
        queue_request(req::SetToolButton{key, std::move(*item)});
        return nothing(out);
    });
}

// A list of texts; absent gives none; anything else "its {key} is a list of text".
Result<std::vector<std::string>> read_text_list(const ValueMap& options, std::string_view key) {
    auto found = options.find(key);
    if (found == options.end()) return std::vector<std::string>{};
    const ValueList* list = found->second.as_list();
    const Error wrong = make_error("its " + std::string(key) + " is a list of text");
    if (!list) return wrong;
    std::optional<std::vector<std::string>> texts = collect_texts(*list);
    if (!texts) return wrong;
    return std::move(*texts);
}

// The text option, or its default when absent.
Result<std::string> text_or(const ValueMap& options, std::string_view key, std::string_view fallback) {
    Result<std::optional<std::string>> text = read_text_option(options, key);
    if (!text) return std::move(text).take_error();
    return *text ? std::move(**text) : std::string(fallback);
}

// The two buttons of a prompt or a confirmation: `confirm`, then `cancel`.
Result<std::vector<std::string>> read_confirm_cancel(const ValueMap& options) {
    Result<std::string> confirm = text_or(options, "confirm", "OK");
    if (!confirm) return std::move(confirm).take_error();
    Result<std::string> cancel = text_or(options, "cancel", "Cancel");
    if (!cancel) return std::move(cancel).take_error();
    return std::vector<std::string>{std::move(*confirm), std::move(*cancel)};
}

// What every dialog shows: its title, message and icon.
struct DialogText {
    std::string title, message;
    std::optional<std::string> icon;
};

Result<DialogText> read_dialog_text(const ValueMap& options) {
    DialogText d;
    Result<std::string> title = read_title(options, "a dialog");
    if (!title) return std::move(title).take_error();
    d.title = std::move(*title);
    Result<std::string> message = text_or(options, "message", "");
    if (!message) return std::move(message).take_error();
    d.message = std::move(*message);
    Result<std::optional<std::string>> icon = read_text_option(options, "icon");
    if (!icon) return std::move(icon).take_error();
    d.icon = std::move(*icon);
    return d;
}

PlainData texts_data(const std::vector<std::string>& texts) {
    ValueList list;
    for (const std::string& t : texts) list.emplace_back(t);
    return PlainData(std::move(list));
}

// The dialog as the application is handed it.
PlainData dialog_spec(const DialogText& text, const std::vector<std::string>& buttons,
                      const std::vector<std::string>& lines, const std::optional<std::string>& note,
                      const std::optional<std::string>& value, const std::optional<std::string>& placeholder,
                      const std::optional<std::string>& view_key, bool danger) {
    ValueMap spec;
    spec["title"] = PlainData(text.title);
    spec["message"] = PlainData(text.message);
    spec["buttons"] = texts_data(buttons);
    spec["lines"] = texts_data(lines);
    if (text.icon) spec["icon"] = PlainData(*text.icon);
    if (note) spec["note"] = PlainData(*note);
    if (value) spec["value"] = PlainData(*value);
    if (placeholder) spec["placeholder"] = PlainData(*placeholder);
    if (view_key) spec["view"] = PlainData(*view_key);
    spec["danger"] = PlainData(danger);
    return PlainData(std::move(spec));
}

struct DangerLinesNote {
    bool danger = false;
    std::vector<std::string> lines;
    std::optional<std::string> note;
};

Result<DangerLinesNote> read_danger_lines_note(const ValueMap& options) {
    DangerLinesNote d;
    Result<bool> danger = read_flag_option(options, "danger");
    if (!danger) return std::move(danger).take_error();
    d.danger = *danger;
    Result<std::vector<std::string>> lines = read_text_list(options, "lines");
    if (!lines) return std::move(lines).take_error();
    d.lines = std::move(*lines);
    Result<std::optional<std::string>> note = read_text_option(options, "note");
    if (!note) return std::move(note).take_error();
    d.note = std::move(*note);
    return d;
}

NativeBody open_dialog() {
    return [](Vm& vm, std::span<Value> args, Value& out) {
        std::string_view key;
        if (!vm.arg_string(args, 0, key) || !arg_function(vm, args, 2)) return false;
        if (!raise_if(vm, check_item_key(key))) return false;
        static constexpr std::array<std::string_view, 7> kOptions{"title", "message", "icon", "buttons",
                                                                  "danger", "lines", "note"};
        Result<ValueMap> options = read_options(vm, "a dialog", args[1], kOptions);
        if (!options) return raise(vm, options.error());
        Result<std::vector<std::string>> buttons = read_text_list(*options, "buttons");
        if (!buttons) return raise(vm, buttons.error());
        if (buttons->empty()) buttons->push_back("OK");
        if (buttons->size() > 4) return raise(vm, "a dialog has at most 4 buttons");
        Result<DialogText> text = read_dialog_text(*options);
        if (!text) return raise(vm, text.error());
        Result<DangerLinesNote> more = read_danger_lines_note(*options);
        if (!more) return raise(vm, more.error());
        Result<std::uint64_t> id = with_host([&](ScriptHost& h) {
            set_keyed_handler(h, KeyedHandler::DialogBuilder, key, args[2]);
            return open_modal(h, wait::Open{std::string(key), *buttons});
        });
        if (!id) return raise(vm, id.error());
        queue_request(req::OpenDialog{dialog_spec(*text, *buttons, more->lines, more->note, std::nullopt, std::nullopt,
                                                  keyed_handler_key(KeyedHandler::DialogBuilder, key), more->danger),
                                      *id});
        Value k;
        if (!vm.make_string(key, k)) return false;
        return make_object(vm, ObjectType::Dialog, {Value::integer(static_cast<std::int64_t>(*id)), std::move(k)}, out);
    };
}

NativeBody prompt_dialog(bool confirm) {
    return [confirm](Vm& vm, std::span<Value> args, Value& out) {
        if (!arg_function(vm, args, 1)) return false;
        static constexpr std::array<std::string_view, 7> kPrompt{"title", "message", "icon", "value",
                                                                 "placeholder", "confirm", "cancel"};
        static constexpr std::array<std::string_view, 8> kConfirm{"title",  "message", "icon",  "confirm",
                                                                  "cancel", "danger",  "lines", "note"};
        Result<ValueMap> options =
            confirm ? read_options(vm, "a dialog", args[0], kConfirm) : read_options(vm, "a dialog", args[0], kPrompt);
        if (!options) return raise(vm, options.error());
        Result<DialogText> text = read_dialog_text(*options);
        if (!text) return raise(vm, text.error());
        Result<std::vector<std::string>> buttons = read_confirm_cancel(*options);
        if (!buttons) return raise(vm, buttons.error());
        PlainData spec;
        if (confirm) {
            Result<DangerLinesNote> more = read_danger_lines_note(*options);
            if (!more) return raise(vm, more.error());
            spec = dialog_spec(*text, *buttons, more->lines, more->note, std::nullopt, std::nullopt, std::nullopt,
                               more->danger);
        } else {
            Result<std::string> value = text_or(*options, "value", "");
            if (!value) return raise(vm, value.error());
            Result<std::optional<std::string>> placeholder = read_text_option(*options, "placeholder");
            if (!placeholder) return raise(vm, placeholder.error());
            spec = dialog_spec(*text, *buttons, {}, std::nullopt, *value, *placeholder, std::nullopt, false);
        }
        Result<std::uint64_t> id = with_host([&](ScriptHost& h) {
            return confirm ? open_modal(h, wait::Confirm{args[1]}) : open_modal(h, wait::Prompt{args[1]});
        });
        if (!id) return raise(vm, id.error());
        queue_request(req::OpenDialog{std::move(spec), *id});
        return nothing(out);
    };
}

constexpr std::size_t kDialogIdField = 0;
constexpr std::size_t kDialogKeyField = 1;

// A method of a Dialog, given its id and key.
template <typename Work>
NativeBody on_dialog(Work work) {
    return [work](Vm& vm, std::span<Value> args, Value& out) {
        const HostObj* self = arg_handle(vm, args, 0, ObjectType::Dialog);
        if (!self) return false;
        const Value& id = self->fields[kDialogIdField];
        const auto dialog = static_cast<std::uint64_t>(id.kind() == Kind::Int ? id.as_int() : 0);
        return work(vm, dialog, std::string(handle_text(self, kDialogKeyField)), args, out);
    };
}

NativeBody dialog_handler(KeyedHandler member) {
    return on_dialog([member](Vm& vm, std::uint64_t, const std::string& key, std::span<Value> args, Value& out) {
        if (!arg_function(vm, args, 1)) return false;
        with_host([&](ScriptHost& h) { set_keyed_handler(h, member, key, args[1]); });
        return nothing(out);
    });
}

NativeBody add_card_kind() {
    return [](Vm& vm, std::span<Value> args, Value& out) {
        std::string_view key;
        if (!vm.arg_string(args, 0, key) || !arg_function(vm, args, 2)) return false;
        if (!with_host([](ScriptHost& h) { return may_read_notes(h); }))
            return raise(vm, with_host([](ScriptHost& h) {
                             return refused_for_permission(
                                 h, "views::card takes the notes.read permission too: a card is about what's in the vault",
                                 Permission::NotesRead);
                         }));
        if (!raise_if(vm, check_item_key(key))) return false;
        static constexpr std::array<std::string_view, 1> kOptions{"on"};
        Result<ValueMap> options = read_options(vm, "a card", args[1], kOptions);
        if (!options) return raise(vm, options.error());
        static constexpr std::array<std::string_view, 3> kPlaces{"note", "file", "folder"};
        std::vector<std::string> places;
        auto on = options->find("on");
        if (on == options->end()) {
            places.assign(kPlaces.begin(), kPlaces.end());
        } else if (const std::string* one = on->second.as_text()) {
            places.push_back(*one);
        } else if (const ValueList* list = on->second.as_list()) {
            std::optional<std::vector<std::string>> texts = collect_texts(*list);
            if (!texts) return raise(vm, "its on is a list of places");
            places = std::move(*texts);
            if (places.empty()) return raise(vm, "its on names no place");
        } else {
            return raise(vm, "its on is a place, or a list of them");
        }
        for (const std::string& place : places) {
            if (std::find(kPlaces.begin(), kPlaces.end(), place) == kPlaces.end())
                return raise(vm, curly(place) + " isn't a place it can be: note, file, folder");
        }
        with_host([&](ScriptHost& h) { set_card_handler(h, key, args[2]); });
        queue_request(req::AddCardKind{std::string(key), std::move(places)});
        Value k;
        if (!vm.make_string(key, k)) return false;
        return make_object(vm, ObjectType::Card, {std::move(k)}, out);
    };
}

NativeBody add_section_body() {
    return [](Vm& vm, std::span<Value> args, Value& out) {
        std::string_view key;
        if (!vm.arg_string(args, 0, key)) return false;
        if (!raise_if(vm, check_item_key(key))) return false;
        static constexpr std::array<std::string_view, 1> kOptions{"title"};
        Result<ValueMap> options = read_options(vm, "a section", args[1], kOptions);
        if (!options) return raise(vm, options.error());
        Result<std::string> title = read_title(*options, "a section");
        if (!title) return raise(vm, title.error());
        with_host([&](ScriptHost& h) { add_section(h, key); });
        queue_request(req::AddSurface{std::string(key), std::move(*title), std::nullopt, false, SurfaceKind::Section});
        Value k;
        if (!vm.make_string(key, k)) return false;
        return make_object(vm, ObjectType::Section, {std::move(k)}, out);
    };
}

// One name a section takes on drop: a kind of thing, or a file extension like ".pdf".
bool section_accepts(std::string_view name) {
    static constexpr std::array<std::string_view, 5> kKinds{"items", "notes", "folders", "files", "images"};
    if (std::find(kKinds.begin(), kKinds.end(), name) != kKinds.end()) return true;
    return name.size() >= 2 && name[0] == '.' && std::all_of(name.begin() + 1, name.end(), [](char c) {
               return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
           });
}

// The names a section takes on drop, each one checked.
using SectionAccept = std::vector<std::string>;

Result<SectionAccept> read_section_accept(const Vm& vm, const Value& value) {
    Result<PlainData> accept = value_to_data(vm, value);
    if (!accept) return std::move(accept).take_error();
    SectionAccept names;
    const Error wrong = make_error("what a section takes is a name, or a list of them");
    if (const std::string* one = accept->as_text()) {
        names.push_back(*one);
    } else if (const ValueList* list = accept->as_list()) {
        std::optional<std::vector<std::string>> texts = collect_texts(*list);
        if (!texts) return wrong;
        names = std::move(*texts);
    } else {
        return wrong;
    }
    for (const std::string& name : names) {
        if (!section_accepts(name))
            return make_error("a section can't take " + curly(name) +
                              ": it takes items, notes, folders, files, images, or files by extension, like \".pdf\"");
    }
    return names;
}

NativeBody section_on_drop() {
    return on_handle(ObjectType::Section, [](Vm& vm, const std::string& key, std::span<Value> args, Value& out) {
        if (!arg_function(vm, args, 2)) return false;
        Result<SectionAccept> names = read_section_accept(vm, args[1]);
        if (!names) return raise(vm, names.error());
        with_host([&](ScriptHost& h) { set_drop_handler(h, key, args[2]); });
        queue_request(req::SetSectionDrop{key, std::move(*names)});
        return nothing(out);
    });
}

constexpr std::size_t kEntryPlaceField = 0;
constexpr std::size_t kEntryKeyField = 1;

// A method on a handle that puts an item in the place the handle names.
NativeBody place_item_method(ObjectType type, std::string prefix) {
    return on_handle(type, [prefix](Vm& vm, const std::string& key, std::span<Value> args, Value& out) {
        std::string_view item;
        if (!vm.arg_string(args, 1, item) || !arg_function(vm, args, 3)) return false;
        return add_place_item(vm, prefix + key, item, args[2], args[3], out);
    });
}

// Whether an entry's place holds buttons, which have menus of their own.
bool holds_buttons(std::string_view place) {
    return place.starts_with("header/") || place.starts_with("titlebar/") || place == "tray" || place == "drawing-tray";
}

template <typename Work>
NativeBody on_entry(Work work) {
    return [work](Vm& vm, std::span<Value> args, Value& out) {
        const HostObj* self = arg_handle(vm, args, 0, ObjectType::Entry);
        if (!self) return false;
        return work(vm, std::string(handle_text(self, kEntryPlaceField)), std::string(handle_text(self, kEntryKeyField)),
                    args, out);
    };
}

// The place `zones::add` is given: one of tavrik's, or "owner/key" of a plugin's own.
Result<std::string> zone_place(const Vm& vm, const Value& place) {
    const std::int32_t zone_type = installed_enum_type(vm, ScriptEnum::Zone);
    if (place.kind() == Kind::Variant && zone_type >= 0 && place.variant_type() == static_cast<std::uint32_t>(zone_type))
        return zone_place_key(static_cast<Zone>(place.variant_index()));
    Result<PlainData> data = value_to_data(vm, place);
    const std::string* name = data ? data->as_text() : nullptr;
    if (!name)
        return make_error("zones::add takes one of tavrik's places first (Zone::NoteMenu, Zone::TitlebarLeft …) or the "
                          "name of a plugin's own, like \"acme.tasks/toolbar\"");
    const std::size_t slash = name->find('/');
    if (slash == std::string::npos || !check_item_key(std::string_view(*name).substr(0, slash)) ||
        !check_item_key(std::string_view(*name).substr(slash + 1)))
        return make_error(curly(*name) + " isn't a place: a plugin's is its id, a slash, and its key, like acme.tasks/toolbar");
    return "zone/" + *name;
}

constexpr std::size_t kOwnZoneKeyField = 0;

NativeBody open_zone() {
    return [](Vm& vm, std::span<Value> args, Value& out) {
        std::string_view key;
        if (!vm.arg_string(args, 0, key)) return false;
        if (!raise_if(vm, check_item_key(key))) return false;
        static constexpr std::array<std::string_view, 1> kOptions{"title"};
        Result<ValueMap> options = read_options(vm, "a place", args[1], kOptions);
        if (!options) return raise(vm, options.error());
        Result<std::string> title = read_title(*options, "a place");
        if (!title) return raise(vm, title.error());
        queue_request(req::OpenPlace{std::string(key), std::move(*title)});
        Value k;
        if (!vm.make_string(key, k)) return false;
        return make_object(vm, ObjectType::OwnZone, {std::move(k)}, out);
    };
}

NativeBody open_wizard() {
    return [](Vm& vm, std::span<Value> args, Value& out) {
        std::string_view key;
        if (!vm.arg_string(args, 0, key) || !arg_function(vm, args, 2)) return false;
        if (!raise_if(vm, check_item_key(key))) return false;
        static constexpr std::array<std::string_view, 4> kOptions{"pages", "done", "skip", "icon"};
        Result<ValueMap> options = read_options(vm, "a wizard", args[1], kOptions);
        if (!options) return raise(vm, options.error());
        auto pages = options->find("pages");
        const std::int64_t* count = pages == options->end() ? nullptr : pages->second.as_integer();
        if (!count || *count < 1 || *count > 12) return raise(vm, "a wizard needs its pages: how many, from 1 to 12");
        std::optional<std::string> skip = std::string("Skip");
        if (auto given = options->find("skip"); given != options->end()) {
            if (const bool* flag = given->second.as_bool()) skip = *flag ? skip : std::nullopt;
            else if (const std::string* text = given->second.as_text()) skip = *text;
            else return raise(vm, "its skip is text");
        }
        Result<std::optional<std::string>> icon = read_text_option(*options, "icon");
        if (!icon) return raise(vm, icon.error());
        Result<std::string> done = text_or(*options, "done", "Done");
        if (!done) return raise(vm, done.error());
        Result<std::uint64_t> id = with_host([&](ScriptHost& h) {
            set_keyed_handler(h, KeyedHandler::WizardBuilder, key, args[2]);
            return open_modal(h, wait::Wizard{std::string(key)});
        });
        if (!id) return raise(vm, id.error());
        ValueMap spec = *dialog_spec({"", "", *icon}, {}, {}, std::nullopt, std::nullopt, std::nullopt,
                                     keyed_handler_key(KeyedHandler::WizardBuilder, key), false)
                             .as_map();
        spec["done"] = PlainData(std::move(*done));
        if (skip) spec["skip"] = PlainData(std::move(*skip));
        spec["pages"] = PlainData(*count);
        queue_request(req::OpenDialog{PlainData(std::move(spec)), *id});
        Value k;
        if (!vm.make_string(key, k)) return false;
        return make_object(vm, ObjectType::Wizard, {Value::integer(static_cast<std::int64_t>(*id)), std::move(k)}, out);
    };
}

// A method of a Wizard, given its id and key.
template <typename Work>
NativeBody on_wizard(Work work) {
    return [work](Vm& vm, std::span<Value> args, Value& out) {
        const HostObj* self = arg_handle(vm, args, 0, ObjectType::Wizard);
        if (!self) return false;
        const Value& id = self->fields[kDialogIdField];
        const auto wizard = static_cast<std::uint64_t>(id.kind() == Kind::Int ? id.as_int() : 0);
        return work(vm, wizard, std::string(handle_text(self, kDialogKeyField)), args, out);
    };
}

NativeBody wizard_handler(KeyedHandler member) {
    return on_wizard([member](Vm& vm, std::uint64_t, const std::string& key, std::span<Value> args, Value& out) {
        if (!arg_function(vm, args, 1)) return false;
        with_host([&](ScriptHost& h) { set_keyed_handler(h, member, key, args[1]); });
        return nothing(out);
    });
}

NativeBody add_board_card_kind() {
    return [](Vm& vm, std::span<Value> args, Value& out) {
        std::string_view name;
        if (!vm.arg_string(args, 0, name) || !arg_function(vm, args, 2)) return false;
        if (!with_host([](ScriptHost& h) { return may_read_notes(h); }))
            return raise(vm, with_host([](ScriptHost& h) {
                             return refused_for_permission(
                                 h, "boards::card takes the notes.read permission too: a card is on a board in the vault",
                                 Permission::NotesRead);
                         }));
        if (!raise_if(vm, check_item_key(name))) return false;
        static constexpr std::array<std::string_view, 5> kOptions{"title", "icon", "width", "height", "data"};
        Result<ValueMap> options = read_options(vm, "a board card", args[1], kOptions);
        if (!options) return raise(vm, options.error());
        double size[2] = {260.0, 160.0};
        const char* keys[2] = {"width", "height"};
        for (int i = 0; i < 2; ++i) {
            auto found = options->find(keys[i]);
            if (found == options->end()) continue;
            if (!found->second.is_number()) return raise(vm, std::string("its ") + keys[i] + " is a number");
            size[i] = value_number(found->second);
        }
        for (double side : size) {
            if (!(side >= 40.0 && side <= 4000.0)) return raise(vm, "its width and height are from 40 to 4000");
        }
        PlainData data = PlainData(ValueMap{});
        if (auto found = options->find("data"); found != options->end()) data = found->second;
        Result<std::string> title = read_title(*options, "a board card");
        if (!title) return raise(vm, title.error());
        Result<std::optional<std::string>> icon = read_text_option(*options, "icon");
        if (!icon) return raise(vm, icon.error());
        with_host([&](ScriptHost& h) { set_board_card_handler(h, name, args[2]); });
        queue_request(req::AddBoardCardKind{std::string(name), std::move(*title), std::move(*icon),
                                            static_cast<double>(static_cast<float>(size[0])),
                                            static_cast<double>(static_cast<float>(size[1])), std::move(data)});
        Value n;
        if (!vm.make_string(name, n)) return false;
        return make_object(vm, ObjectType::BoardCard, {std::move(n)}, out);
    };
}

}  // namespace

Result<MenuItemOptions> read_menu_item_options(const Vm& vm, const Value& value) {
    static constexpr std::array<std::string_view, 5> kOptions{"title", "icon", "icon_color", "card", "card_at"};
    Result<ValueMap> options = read_options(vm, "a menu item", value, kOptions);
    if (!options) return std::move(options).take_error();
    MenuItemOptions item;
    if (auto at = options->find("card_at"); at != options->end()) {
        const std::string* text = at->second.as_text();
        if (!text) return make_error("its card_at is text");
        if (*text != "left" && *text != "right" && *text != "above" && *text != "below")
            return make_error("its card_at is a side: Side::Left, Side::Right, Side::Above or Side::Below, not " +
                              curly(*text));
        item.card_at = *text;
    }
    Result<std::string> title = read_title(*options, "a menu item");
    if (!title) return std::move(title).take_error();
    item.title = std::move(*title);
    Result<std::optional<std::string>> icon = read_text_option(*options, "icon");
    if (!icon) return std::move(icon).take_error();
    item.icon = std::move(*icon);
    Result<std::optional<std::string>> icon_color = read_text_option(*options, "icon_color");
    if (!icon_color) return std::move(icon_color).take_error();
    item.icon_color = std::move(*icon_color);
    if (auto c = options->find("card"); c != options->end()) item.card = c->second;
    return item;
}

bool add_place_item(Vm& vm, const std::string& place, std::string_view key, const Value& options_value, const Value& run,
                    Value& out) {
    if (!raise_if(vm, check_item_key(key))) return false;
    Result<MenuItemOptions> item = read_menu_item_options(vm, options_value);
    if (!item) return raise(vm, item.error());
    with_host([&](ScriptHost& h) { set_menu_handler(h, key, place, run); });
    queue_request(req::PutEntry{place, std::string(key), std::move(item->title), std::move(item->icon),
                                 std::move(item->icon_color), std::move(item->card), std::move(item->card_at)});
    Value p, k;
    if (!vm.make_string(place, p) || !vm.make_string(key, k)) return false;
    return make_object(vm, ObjectType::Entry, {std::move(p), std::move(k)}, out);
}

std::string command_full_id(std::string_view plugin_id, std::string_view key) {
    return "plugin." + std::string(plugin_id) + "." + std::string(key);
}

NativeBody ui_function_body(std::string_view module, std::string_view function) {
    if (module == "views" && function == "panel") return make_surface(SurfaceKind::Panel);
    if (module == "views" && function == "tab") return make_surface(SurfaceKind::Tab);
    if (module == "views" && function == "card") return add_card_kind();
    if (module == "sections" && function == "add") return add_section_body();
    if (module == "zones" && function == "open") return open_zone();
    if (module == "wizards" && function == "open") return open_wizard();
    if (module == "boards" && function == "card") return add_board_card_kind();
    if (module == "zones" && function == "add") {
        return [](Vm& vm, std::span<Value> args, Value& out) {
            std::string_view key;
            if (!vm.arg_string(args, 1, key) || !arg_function(vm, args, 3)) return false;
            Result<std::string> place = zone_place(vm, args[0]);
            if (!place) return raise(vm, place.error());
            return add_place_item(vm, *place, key, args[2], args[3], out);
        };
    }
    if (module == "commands" && function == "add") return add_command();
    if (module == "status" && function == "add") return add_item(ObjectType::Status);
    if (module == "dialogs" && function == "open") return open_dialog();
    if (module == "dialogs" && function == "prompt") return prompt_dialog(false);
    if (module == "dialogs" && function == "confirm") return prompt_dialog(true);
    if (module == "tools" && function == "add") return add_item(ObjectType::Tool);
    if (module == "commands" && function == "run") return run_command();
    return {};
}

NativeBody ui_method_body(std::string_view type, std::string_view method) {
    if (type == "Panel") {
        if (method == "show") return request_method<req::ShowPanel>(ObjectType::Panel);
        if (method == "badge") return badge_method();
        if (method == "menu") return place_item_method(ObjectType::Panel, "panel/own/");
        return panel_or_tab_method(ObjectType::Panel, SurfaceKind::Panel, method);
    }
    if (type == "Command" && method == "id") {
        return on_handle(ObjectType::Command, [](Vm& vm, const std::string& key, std::span<Value>, Value& out) {
            const std::string plugin = with_host([](ScriptHost& h) { return h.plugin_id; });
            return make_text(vm, command_full_id(plugin, key), out);
        });
    }
    if (type == "Command" && method == "remove") {
        return on_handle(ObjectType::Command, [](Vm&, const std::string& key, std::span<Value>, Value& out) {
            with_host([&](ScriptHost& h) { remove_handler(h.command_handlers, key); });
            queue_request(req::RemoveCommand{key});
            return nothing(out);
        });
    }
    if (type == "Dialog") {
        if (method == "on_button") return dialog_handler(KeyedHandler::DialogButton);
        if (method == "on_click") return dialog_handler(KeyedHandler::DialogClick);
        if (method == "on_change") return dialog_handler(KeyedHandler::DialogChange);
        if (method == "refresh") {
            return on_dialog([](Vm&, std::uint64_t, const std::string& key, std::span<Value>, Value& out) {
                queue_request(req::RefreshView{keyed_handler_key(KeyedHandler::DialogBuilder, key)});
                return nothing(out);
            });
        }
        if (method == "close") {
            return on_dialog([](Vm&, std::uint64_t id, const std::string&, std::span<Value>, Value& out) {
                with_host([&](ScriptHost& h) { close_modal(h, id); });
                queue_request(req::CloseDialog{id});
                return nothing(out);
            });
        }
    }
    if (type == "Card" && method == "refresh") {
        return on_handle(ObjectType::Card, [](Vm&, const std::string& key, std::span<Value>, Value& out) {
            queue_request(req::RefreshView{"card/" + key});
            return nothing(out);
        });
    }
    if (type == "Card" && method == "remove") {
        return on_handle(ObjectType::Card, [](Vm&, const std::string& key, std::span<Value>, Value& out) {
            with_host([&](ScriptHost& h) { remove_handler(h.card_handlers, key); });
            queue_request(req::RemoveCardKind{key});
            return nothing(out);
        });
    }
    if (type == "Entry" && method == "menu") {
        return on_entry([](Vm& vm, const std::string& place, const std::string& key, std::span<Value> args, Value& out) {
            if (!holds_buttons(place))
                return raise(vm, "only a button has a menu of its own: one zones::add put in a place that holds "
                                 "buttons, or a section's own action");
            std::string_view item;
            if (!vm.arg_string(args, 1, item) || !arg_function(vm, args, 3)) return false;
            return add_place_item(vm, "button/" + place + "/" + key, item, args[2], args[3], out);
        });
    }
    if (type == "Entry" && method == "remove") {
        return on_entry([](Vm&, const std::string& place, const std::string& key, std::span<Value>, Value& out) {
            with_host([&](ScriptHost& h) { remove_handler(h.menu_handlers, place + "/" + key); });
            queue_request(req::RemoveEntry{place, key});
            return nothing(out);
        });
    }
    if (type == "Wizard") {
        if (method == "on_done") return wizard_handler(KeyedHandler::WizardDone);
        if (method == "on_close") return wizard_handler(KeyedHandler::WizardClose);
        if (method == "on_click") return wizard_handler(KeyedHandler::WizardClick);
        if (method == "on_change") return wizard_handler(KeyedHandler::WizardChange);
        if (method == "refresh") {
            return on_wizard([](Vm&, std::uint64_t, const std::string& key, std::span<Value>, Value& out) {
                queue_request(req::RefreshView{keyed_handler_key(KeyedHandler::WizardBuilder, key)});
                return nothing(out);
            });
        }
        if (method == "close") {
            return on_wizard([](Vm&, std::uint64_t id, const std::string&, std::span<Value>, Value& out) {
                with_host([&](ScriptHost& h) { close_modal(h, id); });
                queue_request(req::CloseDialog{id});
                return nothing(out);
            });
        }
    }
    if (type == "BoardCard") {
        if (method == "on_click") {
            return on_handle(ObjectType::BoardCard, [](Vm& vm, const std::string& key, std::span<Value> args, Value& out) {
                if (!arg_function(vm, args, 1)) return false;
                with_host([&](ScriptHost& h) { set_keyed_handler(h, KeyedHandler::BoardCardClick, key, args[1]); });
                return nothing(out);
            });
        }
        if (method == "on_change") {
            return on_handle(ObjectType::BoardCard, [](Vm& vm, const std::string& key, std::span<Value> args, Value& out) {
                if (!arg_function(vm, args, 1)) return false;
                with_host([&](ScriptHost& h) { set_keyed_handler(h, KeyedHandler::BoardCardChange, key, args[1]); });
                return nothing(out);
            });
        }
        if (method == "refresh") {
            return on_handle(ObjectType::BoardCard, [](Vm&, const std::string& key, std::span<Value>, Value& out) {
                queue_request(req::RefreshView{"board/" + key});
                return nothing(out);
            });
        }
        if (method == "remove") {
            return on_handle(ObjectType::BoardCard, [](Vm&, const std::string& key, std::span<Value>, Value& out) {
                with_host([&](ScriptHost& h) { remove_handler(h.board_card_handlers, key); });
                queue_request(req::RemoveBoardCardKind{key});
                return nothing(out);
            });
        }
    }
    if (type == "OwnZone") {
        if (method == "entries") {
            return on_handle(ObjectType::OwnZone, [](Vm& vm, const std::string& key, std::span<Value>, Value& out) {
                return ask_app_list(vm, ask::PlaceEntries{key}, out);
            });
        }
        if (method == "run") {
            return on_handle(ObjectType::OwnZone, [](Vm& vm, const std::string& key, std::span<Value> args, Value& out) {
                std::string_view plugin, entry;
                if (!vm.arg_string(args, 1, plugin) || !vm.arg_string(args, 2, entry)) return false;
                queue_request(req::RunPlaceEntry{key, std::string(plugin), std::string(entry)});
                return nothing(out);
            });
        }
        if (method == "close") return request_method<req::ClosePlace>(ObjectType::OwnZone);
    }
    if (type == "Section") {
        if (method == "menu") return place_item_method(ObjectType::Section, "section/");
        if (method == "action") return place_item_method(ObjectType::Section, "header/own/");
        if (method == "heading_menu") return place_item_method(ObjectType::Section, "heading/own/");
        if (method == "on_drop") return section_on_drop();
        if (method == "remove") return remove_method(ObjectType::Section, SurfaceKind::Section);
        if (method == "set") {
            return on_handle(ObjectType::Section, [](Vm& vm, const std::string& key, std::span<Value> args, Value& out) {
                Result<PlainData> items = value_to_data(vm, args[1]);
                if (!items) return raise(vm, items.error());
                if (!items->as_list()) return raise(vm, "a section's items are a list");
                queue_request(req::SetSectionItems{key, std::move(*items)});
                return nothing(out);
            });
        }
    }
    if (type == "Status" && method == "set") return set_status();
    if (type == "Tool" && method == "set") return set_tool();
    if (type == "Status" && method == "remove") {
        return on_handle(ObjectType::Status, [](Vm&, const std::string& key, std::span<Value>, Value& out) {
            queue_request(req::SetStatusItem{key, std::nullopt});
            return nothing(out);
        });
    }
    if (type == "Tool" && method == "remove") {
        return on_handle(ObjectType::Tool, [](Vm&, const std::string& key, std::span<Value>, Value& out) {
            queue_request(req::SetToolButton{key, std::nullopt});
            return nothing(out);
        });
    }
    if (type == "Tab") {
        if (method == "open") return request_method<req::OpenTab>(ObjectType::Tab);
        return panel_or_tab_method(ObjectType::Tab, SurfaceKind::Tab, method);
    }
    return {};
}

}  // namespace tavrik::script::api

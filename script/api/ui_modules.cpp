#include "script/api/ui_modules.h"

#include <string_view>

#include "script/api/api_support.h"
#include "script/api/install_api.h"
#include "script/api/surface_bindings.h"
#include "script/object_types.h"

namespace tavrik::script::api {

namespace {

struct MethodText {
    std::string_view type;
    std::string_view name;
    std::vector<std::string> args;
    std::vector<std::string> docs;
};

// Every handle method of the interface modules, by type, in the order each registers them.
const std::vector<MethodText>& method_texts() {
    // Never destroyed: a plugin's thread, which nothing waits for, may still be reading it as the
    // program exits.
    static const auto& texts = *new const std::vector<MethodText>{
    {"Panel", "refresh", {"self"}, {"Builds it again wherever it shows: after what it shows changed."}},
    {"Panel", "on_click", {"self", "handler"}, {"`handler(target, path)` when something in it with a `target` is clicked."}},
    {"Panel", "on_change", {"self", "handler"}, {"`handler(target, value, path)` when a switch, box, field or choice in", "it with a `target` changes."}},
    {"Panel", "on_suggest", {"self", "handler"}, {"`handler(target, text, path)` once typing pauses in a field of it that", "asks for suggestions (`suggest: true`): it answers with `suggest`,", "now or once it knows (after a fetch, say)."}},
    {"Panel", "suggest", {"self", "target", "text", "items"}, {"What it suggests for `text` in its field `target`: a list of text, or", "of `#{ text, detail, icon, value }`. Shown while that's what was last", "typed; a pick reaches `on_change` with its `value` (its text, unless it has one)."}},
    {"Panel", "remove", {"self"}, {"Takes it away, with the command that shows and hides it."}},
    {"Panel", "show", {"self"}, {"Shows it in the side panel, as its command does (and doesn't hide it)."}},
    {"Panel", "badge", {"self", "count"}, {"Says how many things are waiting in it, for the count on its button:", "`0` takes the count away."}},
    {"Panel", "menu", {"self", "key", "options", "run"}, {"Adds an item to its button's right-click menu, and returns it:", "`run()` when it's picked."}},
    {"Tab", "refresh", {"self"}, {"Builds it again wherever it shows: after what it shows changed."}},
    {"Tab", "on_click", {"self", "handler"}, {"`handler(target, path)` when something in it with a `target` is", "clicked. A tab's handlers are kept under its own key, as a panel's", "are, so the two are told in the same words."}},
    {"Tab", "on_change", {"self", "handler"}, {"`handler(target, value, path)` when a switch, box, field or choice in", "it with a `target` changes."}},
    {"Tab", "on_suggest", {"self", "handler"}, {"`handler(target, text, path)` once typing pauses in a field of it that", "asks for suggestions (`suggest: true`): it answers with `suggest`,", "now or once it knows (after a fetch, say)."}},
    {"Tab", "suggest", {"self", "target", "text", "items"}, {"What it suggests for `text` in its field `target`: a list of text, or", "of `#{ text, detail, icon, value }`. Shown while that's what was last", "typed; a pick reaches `on_change` with its `value` (its text, unless it has one)."}},
    {"Tab", "open", {"self"}, {"Opens it, in a tab."}},
    {"Tab", "remove", {"self"}, {"Takes it away, with the command that opens it."}},
    {"Card", "refresh", {"self"}, {"Builds it again for whatever it shows on: after the script's own data changed."}},
    {"Card", "remove", {"self"}, {"Takes it away."}},
    {"Section", "set", {"self", "items"}, {"Replaces what it shows: a list of items."}},
    {"Section", "remove", {"self"}, {"Takes it away."}},
    {"Section", "menu", {"self", "key", "options", "run"}, {"Adds an item to its items' right-click menu, and returns it:", "`run(item)` gets the id of the item the menu was opened on."}},
    {"Section", "on_drop", {"self", "accept", "run"}, {"What can be dropped on it, and `run(drop)` when something is:", "`accept` names what it takes, or lists them."}},
    {"Section", "action", {"self", "key", "options", "run"}, {"Adds a button to its heading, and returns it: `run()` when it's clicked."}},
    {"Section", "heading_menu", {"self", "key", "options", "run"}, {"Adds an item to its heading's right-click menu, and returns it: `run()` when it's picked."}},
    {"Status", "set", {"self", "item"}, {"Shows it, or changes it: its text, or `#{ text, icon, hint, command, side, order, color }`."}},
    {"Status", "remove", {"self"}, {"Hides it; `set` shows it again."}},
    {"Tool", "set", {"self", "item"}, {"Shows it, or changes it: `#{ icon, text, hint, command, zone, group, order, on, enabled, color }`.", "", "`command` is a command's id, tavrik's own or the plugin's, run the", "way a shortcut runs it. `zone` is `left`, `center` or `right`, and", "`order` says where among the bar's own buttons it goes: tavrik's", "leave a hundred between them, so 205 sits between bold and italic."}},
    {"Tool", "remove", {"self"}, {"Takes it out of the bar; `set` puts it back."}},
    {"Entry", "remove", {"self"}, {"Takes it out of the place it was put in."}},
    {"Entry", "menu", {"self", "key", "options", "run"}, {"On a button (one in a place that holds buttons, or a section's own):", "an item in the button's own right-click menu, which `run()` runs."}},
    {"OwnZone", "entries", {"self"}, {"What other plugins have put in it: a list of", "`#{ plugin, key, title, icon, icon_color }`, in the order they came.", "Empty while nobody has."}},
    {"OwnZone", "run", {"self", "plugin", "entry"}, {"Runs one of them: the plugin that put it there hears it, as it would", "hear one of tavrik's own places. The owner decides what a press on", "what it drew means, so nothing runs behind its back."}},
    {"OwnZone", "close", {"self"}, {"Takes the place away, with whatever others put in it."}},
    {"Dialog", "on_button", {"self", "handler"}, {"`handler(button)` when a button's picked, by its label: the last one", "for Esc or a click outside. Any button puts it away."}},
    {"Dialog", "on_click", {"self", "handler"}, {"`handler(target)` when something in it with a `target` is clicked."}},
    {"Dialog", "on_change", {"self", "handler"}, {"`handler(target, value)` when a switch, box, field or choice in it", "with a `target` changes; it's built again after."}},
    {"Dialog", "refresh", {"self"}, {"Builds it again: after what it shows changed."}},
    {"Dialog", "close", {"self"}, {"Puts it away, unanswered."}},
    {"Wizard", "on_done", {"self", "handler"}, {"`handler()` when it's gone through to its end and its last way on taken."}},
    {"Wizard", "on_close", {"self", "handler"}, {"`handler(page)` when it's put away before its end (its skip, its ×,", "or Esc), on `page`, from 0."}},
    {"Wizard", "on_click", {"self", "handler"}, {"`handler(target)` when something on a page with a `target` is clicked."}},
    {"Wizard", "on_change", {"self", "handler"}, {"`handler(target, value)` when a switch, box, field or choice on a", "page with a `target` changes; the page is built again after."}},
    {"Wizard", "refresh", {"self"}, {"Builds its pages again: after what they show changed."}},
    {"Wizard", "close", {"self"}, {"Puts it away, unanswered."}},
    {"Command", "id", {"self"}, {"Its full id, `plugin.<plugin id>.<key>`: what a row's, a status", "item's or a section item's `command` takes."}},
    {"Command", "remove", {"self"}, {"Takes it out of the palette, the keybindings and the `/` menu."}},
    {"BoardCard", "on_click", {"self", "handler"}, {"`handler(target, card)` when something in one of these cards with a", "`target` is clicked: `card` is `#{ id, path }`, the card and its board."}},
    {"BoardCard", "on_change", {"self", "handler"}, {"`handler(target, value, card)` when a switch, box, field or choice in", "one of these cards with a `target` changes."}},
    {"BoardCard", "refresh", {"self"}, {"Builds every card of this kind again: after the script's own data changed."}},
    {"BoardCard", "remove", {"self"}, {"Takes the kind away: its cards show their text again."}},
    };
    return texts;
}

struct FunctionText {
    const char* name;
    int arity;
};

Result<void> add_methods(TypeRef type, std::string_view type_name) {
    for (const MethodText& m : method_texts()) {
        if (m.type != type_name) continue;
        std::string full = std::string(type_name) + "::" + std::string(m.name);
        NativeBody body = ui_method_body(type_name, m.name);
        if (!body) body = not_built_body(full);
        if (auto r = type.method(method_fn(std::string(m.name), m.args, m.docs, std::move(body))); !r) return r;
    }
    return {};
}

// Declares the types, registers the functions, then each type's methods.
Result<void> add_to(Module& module, std::initializer_list<ObjectType> types,
                    std::initializer_list<FunctionText> functions) {
    std::vector<TypeRef> refs;
    for (ObjectType t : types) {
        Result<TypeRef> ref = register_object_type(module, t);
        if (!ref) return std::move(ref).take_error();
        refs.push_back(*ref);
    }
    const std::string& name = module.path().back();
    for (const FunctionText& f : functions) {
        std::string full = name + "::" + f.name;
        NativeBody body = ui_function_body(name, f.name);
        if (!body) body = not_built_body(full);
        if (auto r = module.function(module_fn(f.name, f.arity, std::move(body))); !r) return r;
    }
    std::size_t i = 0;
    for (ObjectType t : types) {
        if (auto r = add_methods(refs[i++], object_type_info(t).name); !r) return r;
    }
    return {};
}

Result<Module> build(std::string name, std::initializer_list<ObjectType> types,
                     std::initializer_list<FunctionText> functions) {
    Module module({"tavrik", std::move(name)});
    if (auto r = add_to(module, types, functions); !r) return std::move(r).take_error();
    return module;
}

}  // namespace

Result<std::vector<Module>> install_ui_modules() {
    using T = ObjectType;
    std::vector<Module> modules;
    auto add = [&](Result<Module> m) -> Result<void> {
        if (!m) return std::move(m).take_error();
        modules.push_back(std::move(*m));
        return {};
    };
    if (auto r = add(build("views", {T::Panel, T::Tab, T::Card}, {{"panel", 3}, {"tab", 3}, {"card", 3}})); !r)
        return std::move(r).take_error();
    if (auto r = add(build("sections", {T::Section}, {{"add", 2}})); !r) return std::move(r).take_error();
    if (auto r = add(build("status", {T::Status}, {{"add", 1}})); !r) return std::move(r).take_error();
    if (auto r = add(build("tools", {T::Tool}, {{"add", 1}})); !r) return std::move(r).take_error();
    if (auto r = add(build("zones", {T::Entry, T::OwnZone}, {{"add", 4}, {"open", 2}})); !r)
        return std::move(r).take_error();
    if (auto r = add(build("dialogs", {T::Dialog}, {{"confirm", 2}, {"prompt", 2}, {"open", 3}})); !r)
        return std::move(r).take_error();
    if (auto r = add(build("wizards", {T::Wizard}, {{"open", 3}})); !r) return std::move(r).take_error();
    return modules;
}

Result<Module> install_commands_module() {
    return build("commands", {ObjectType::Command}, {{"add", 3}, {"run", 1}});
}

Result<void> install_board_card(Module& boards) { return add_to(boards, {ObjectType::BoardCard}, {{"card", 3}}); }

}  // namespace tavrik::script::api

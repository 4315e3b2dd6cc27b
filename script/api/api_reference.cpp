#include "script/api/api_reference.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

#include "core/view_data/drawing.h"
#include "plugin/events/event_hub.h"
#include "plugin/manifest/permission.h"
#include "plugin/manifest_reader/raw_manifest.h"
#include "script/api/install_api.h"
#include "script/module.h"
#include "script/names.h"
#include "script/runtime/script_host.h"
#include "script/runtime/script_limits.h"

namespace tavrik::script::api {

namespace {

std::string module_path_text(const Module& m) {
    std::string out;
    for (const std::string& part : m.path()) out += (out.empty() ? "" : "::") + part;
    return out;
}

// The short name the rows use: "notes::read" for tavrik::notes::read.
std::string short_name(const Module& m, std::string_view function) {
    std::string path = module_path_text(m);
    if (path.starts_with("tavrik::")) path.erase(0, 8);
    return path + "::" + std::string(function);
}

// Module path to function name to the permissions that open it ("" for every plugin).
struct Opened {
    std::vector<Module> all;
    std::map<std::string, std::vector<std::string>, std::less<>> by;
};

std::vector<std::string> function_names(const std::vector<Module>& modules) {
    std::vector<std::string> out;
    for (const Module& m : modules) {
        for (const Module::Entry& e : m.entries) {
            if (e.function >= 0) out.push_back(short_name(m, e.name));
        }
    }
    return out;
}

const Opened& opened() {
    static const Opened table = [] {
        Opened o;
        PermissionSet every;
        for (std::size_t n = 0; n < kPermissionCount; ++n) every.insert(static_cast<Permission>(n));
        Result<std::vector<Module>> all = build_api(every);
        if (all) o.all = std::move(*all);
        Result<std::vector<Module>> base = build_api(PermissionSet{});
        if (base) {
            for (const std::string& name : function_names(*base)) o.by[name];
        }
        for (std::size_t n = 0; n < kPermissionCount; ++n) {
            const auto p = static_cast<Permission>(n);
            PermissionSet one;
            one.insert(p);
            Result<std::vector<Module>> with = build_api(one);
            if (!with) continue;
            for (const std::string& name : function_names(*with)) {
                auto [it, fresh] = o.by.try_emplace(name, std::vector<std::string>{std::string(permission_name(p))});
                if (!fresh && !it->second.empty()) it->second.emplace_back(permission_name(p));
            }
        }
        // What no one permission opens needs two together.
        std::set<std::string, std::less<>> missing;
        for (const std::string& name : function_names(o.all))
            if (!o.by.contains(name)) missing.insert(name);
        for (std::size_t a = 0; a < kPermissionCount && !missing.empty(); ++a) {
            for (std::size_t b = a + 1; b < kPermissionCount && !missing.empty(); ++b) {
                PermissionSet two;
                two.insert(static_cast<Permission>(a));
                two.insert(static_cast<Permission>(b));
                Result<std::vector<Module>> with = build_api(two);
                if (!with) continue;
                for (const std::string& name : function_names(*with)) {
                    if (!missing.erase(name)) continue;
                    o.by[name] = {std::string(permission_name(static_cast<Permission>(a))) + " and " +
                                  std::string(permission_name(static_cast<Permission>(b)))};
                }
            }
        }
        return o;
    }();
    return table;
}

const FunctionDoc* find_doc(std::string_view name) {
    for (const FunctionDoc& d : function_docs()) {
        if (d.name == name) return &d;
    }
    return nullptr;
}

std::string opened_by(std::string_view name) {
    auto it = opened().by.find(name);
    if (it == opened().by.end()) return "?";
    if (it->second.empty()) return "every plugin";
    std::string out;
    for (const std::string& p : it->second) out += (out.empty() ? "" : " or ") + p;
    return out;
}

// Documentation lines joined into one text, their leading spaces and blank lines dropped.
std::string joined_docs(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) {
        std::string_view text = line;
        while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
        if (text.empty()) continue;
        if (!out.empty()) out += ' ';
        out += text;
    }
    return out;
}

const TypeDoc* find_type_doc(std::string_view name) {
    for (const TypeDoc& d : type_docs())
        if (d.name == name) return &d;
    return nullptr;
}

std::string receiver_name(std::string_view type) {
    std::string out;
    for (std::size_t i = 0; i < type.size(); ++i) {
        const char c = type[i];
        if (c >= 'A' && c <= 'Z') {
            if (i > 0) out += '_';
            out += static_cast<char>(c - 'A' + 'a');
        } else {
            out += c;
        }
    }
    return out;
}

// A handle or value type: what it is, its fields or variants, each method with its arguments and
// what it does, and an example.
void type_text(std::string& out, const Module& m, const HostType& t, std::string_view name) {
    const std::string path = short_name(m, name);
    const TypeDoc* doc = find_type_doc(path);
    out += "- type `" + std::string(name) + "`";
    std::string about = doc ? std::string(doc->about) : joined_docs(t.docs);
    if (!about.empty()) out += " — " + about;
    out += "\n";
    auto list = [](const std::vector<std::string>& names) {
        std::string text;
        for (const std::string& n : names) text += (text.empty() ? "`" : ", `") + n + "`";
        return text;
    };
    if (!t.getters.empty()) out += "  - fields: " + list(t.getters) + "\n";
    if (t.shape == TypeShape::Enum && !t.variants.empty()) out += "  - variants: " + list(t.variants) + "\n";
    std::vector<std::pair<std::int32_t, std::string>> methods;
    for (const auto& [method, index] : t.methods) methods.emplace_back(index, method);
    std::sort(methods.begin(), methods.end());
    const std::string self = receiver_name(name);
    for (const auto& [index, method] : methods) {
        const NativeFunction& f = m.natives[static_cast<std::size_t>(index)];
        std::string args;
        for (std::size_t i = 1; i < f.arg_names.size(); ++i) args += (args.empty() ? "" : ", ") + f.arg_names[i];
        out += "  - `" + self + "." + method + "(" + args + ")`";
        const std::string what = joined_docs(f.docs);
        out += what.empty() ? "\n" : " — " + what + "\n";
    }
    if (doc && !doc->example.empty()) {
        out += "\n  ```rust\n";
        std::string_view example = doc->example;
        while (!example.empty()) {
            const std::size_t end = example.find('\n');
            const std::string_view line = example.substr(0, end);
            out += line.empty() ? "\n" : "  " + std::string(line) + "\n";
            if (end == std::string_view::npos) break;
            example.remove_prefix(end + 1);
        }
        out += "  ```\n\n";
    }
}

// What a function's entry adds from the constants the host checks with.
std::string function_limits(std::string_view name) {
    using namespace view_data;
    if (name == "icons::draw")
        return " The shapes are drawn in the icon's " + std::to_string(ICON_BOX) + " by " + std::to_string(ICON_BOX) +
               " box: each coordinate from " + std::to_string(-ICON_MARGIN) + " to " +
               std::to_string(ICON_BOX + ICON_MARGIN) + ", each radius, corner and width up to " +
               std::to_string(ICON_BOX + ICON_MARGIN) + ", at most " + std::to_string(MAX_ICON_SHAPES) +
               " shapes and " + std::to_string(MAX_ICON_POINTS) +
               " points; past that the call raises (\"a shape is outside the icon's 16 by 16 box, or isn't "
               "numbers\"), so draw in `ready()` after what must not wait for it.";
    return "";
}

// "0.25": a number of seconds as the reference writes it.
std::string seconds_text(double seconds) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", seconds);
    return buf;
}

void module_text(std::string& out, const Module& m) {
    out += "### `" + module_path_text(m) + "`\n\n";
    for (const Module::Entry& e : m.entries) {
        if (e.function < 0) {
            if (e.type >= 0) type_text(out, m, m.types[static_cast<std::size_t>(e.type)], e.name);
            else out += "- type `" + e.name + "`\n";
            continue;
        }
        const std::string name = short_name(m, e.name);
        const FunctionDoc* doc = find_doc(name);
        out += "- `" + name + "(" + std::string(doc ? doc->args : "") + ")` → " +
               std::string(doc ? doc->result : "?") + " — " + opened_by(name) + ". " +
               std::string(doc ? doc->about : "") + function_limits(name) + "\n";
    }
    out += "\n";
}

// The permissions hearing the event (or any event of a group) takes, as a sentence; empty for none.
std::string event_needs(std::string_view name) {
    std::set<std::string_view> needs;
    for (std::string_view one : matching_event_names(name))
        if (std::optional<Permission> p = event_by_name(one)) needs.insert(permission_name(*p));
    std::string out;
    for (std::string_view p : needs) out += std::string(out.empty() ? " Needs " : " and ") + std::string(p);
    return out.empty() ? out : out + ".";
}

void events_text(std::string& out) {
    out += "## Events\n\n"
           "`events::on(Event::NoteSaved, |e| ...)` calls the handler with an object holding `name` and the "
           "fields below; a group such as `Event::AnyNote` (\"note.*\") hears each of its events. "
           "`note.changed` comes while the person types, not per key: at most once every " +
           seconds_text(kChangeEventGap) + " seconds for each note. Paths are relative to the vault's top. Hearing an event may take a permission, named with it; "
           "without it the handler is never called and the plugin's log says which it takes.\n\n";
    for (std::size_t i = 0; i < name_tables::kEventVariants.size(); ++i) {
        std::string_view payload;
        for (const EventDoc& d : event_docs())
            if (d.variant == name_tables::kEventVariants[i]) payload = d.payload;
        out += "- `Event::" + std::string(name_tables::kEventVariants[i]) + "` (\"" +
               std::string(name_tables::kEventNames[i]) + "\"): " + std::string(payload) +
               event_needs(name_tables::kEventNames[i]) + "\n";
    }
    out += "\n";
}

// The numbers a plugin meets, from the constants the script host and the application enforce.
std::string limits_text() {
    const auto count = [](std::uint64_t n) {
        const std::string digits = std::to_string(n);
        std::string grouped;
        for (std::size_t i = 0; i < digits.size(); ++i) {
            if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
            grouped += digits[i];
        }
        return grouped;
    };
    return "## Limits\n\n"
           "- Each call (a handler, `ready()`, a command) may run " + count(kCallBudget) +
           " instructions of the script, and a view function " + count(kDrawBudget) +
           ": a loop of 100,000 steps passes, one of 1,000,000 is halted (\"it ran too long and was halted\").\n"
           "- A script's values may take " + std::to_string(kMemoryLimit >> 20) +
           " MiB; past that the call is halted (\"it used too much memory\").\n"
           "- " + std::to_string(kFailureLimit) + " failed calls in " + std::to_string(kFailureWindow.count()) +
           " seconds stop the plugin (Where errors go, above).\n"
           "- Notices: " + std::to_string(kMaxNoticesPerWindow) + " in " + std::to_string(kNoticeWindow.count()) +
           " seconds; the rest go to the plugin's log.\n"
           "- The log: 40 lines at once, then 10 a second; the lines over that are counted, and the count is "
           "written with the latest of them once lines may pass again.\n"
           "- Timers: `time::every` repeats at most once a second, and at most " + std::to_string(kMaxTimers) +
           " timers wait at once; a delay over 366 days is cut to 366 days.\n"
           "- Refreshes: a view refreshed more often than the display draws (60 times a second where its rate "
           "isn't known) is drawn once a frame, with what it last gave.\n"
           "- Requests that wait for tavrik (a fetch, a question): " + std::to_string(kMaxPendingRequests) +
           " at once. `events::share`: " + std::to_string(kMaxSharesPerSecond) + " values a second.\n"
           "- `time::now()` is whole seconds since 1970, an integer; `time::after` and `time::every` take "
           "seconds as an integer or a float.\n\n";
}

// What an author must change in a plugin written for an earlier release, newest first.
void changes_text(std::string& out) {
    out += "## What changed for plugins\n\n"
           "Each release's changes a plugin's author must act on, the latest first. This reference is the "
           "program's own: where it and a plugin disagree, the reference holds.\n\n"
           "This release:\n\n"
           "- `settings::get(key)` gives the setting's value itself, no longer an `Option`: its `default` "
           "until the person sets it. Write `settings::get(\"max\") + 1`, not "
           "`settings::get(\"max\").unwrap_or(5) + 1` (which now fails: \"an i64 has no method "
           "`unwrap_or`\"); put the fallback in the setting's `default`.\n"
           "- `settings::suggest(target, text, items)`: the setting's key, the text typed, the items. It "
           "was described as taking a number first.\n"
           "- `net::fetch(request, handler)` returns at once; the handler gets the reply (or a text saying "
           "why it failed). It was described as `net::fetch(url, options)` returning a `Result`.\n"
           "- `files::list` gives `#{ name, folder, size }` for each entry, not names: write `e.name`.\n"
           "- `icons::draw` draws in a " + std::to_string(view_data::ICON_BOX) + " by " +
           std::to_string(view_data::ICON_BOX) + " box, not 24 by 24: scale shapes drawn for 24 by 2/3. "
           "A shape outside it makes the call raise, and a raise in `ready()` stops what comes after it there.\n"
           "- `note.changed` comes up to every " + seconds_text(kChangeEventGap) +
           " seconds while a note is typed in, not once a second: a handler that does much should wait with "
           "`time::after` for the typing to stop.\n"
           "- `view::caption` is drawn in capitals; `view::input` starts empty (show the current value "
           "beside it or in its hint).\n"
           "- Other entries now say what tavrik has always done: `files::read` and `files::read_bytes` give an "
           "`Option`; `files::pick` gives `Some(#{ id, name, folder })` and the `picked` functions take that "
           "`id`; `files::save(options, data)`, options first; `files::zip(entries)` takes the list of "
           "`#{ name, data }`; `sound::tone(hz, ms)` takes a float and whole milliseconds; `time::format` and "
           "`time::ago` take whole seconds; `log::info` and the other `log` functions take text; a panel's, "
           "tab's, section's or board card's title may be an object of options, and `views::card` takes "
           "`#{ on }`, not a title.\n"
           "- `tavrik plugin check` refuses a call whose literal argument is of a kind the function doesn't "
           "take (`settings::suggest(1, ...)`), with its line, as it does a call with the wrong number of "
           "arguments.\n\n";
}

void lifecycle_text(std::string& out) {
    out += "## Lifecycle\n\n"
           "A script's `pub fn` of these names are called by tavrik, each when it happens: `ready()` once the "
           "plugin is loaded and the window is up; `load()` before that, at start; `unloading()` before the "
           "script is stopped (turned off, updated, removed, or tavrik closing), with at most a moment to "
           "tidy up. Handlers given to `events::on`, `time::after`, `commands::add` and the views run on the "
           "plugin's own thread, one at a time.\n\n"
           "A view function (`views::panel`, `views::tab`, `views::card`) gets one argument, "
           "`Option<Note>`: `Some(note)` for the note in front, `None` when no note is (a board, a drawing, "
           "another plugin's tab, or no vault). It returns view parts made with `tavrik::view`.\n\n"
           "## A panel's buttons\n\n"
           "View parts are plain data: a function can't be kept in one, so a button has no handler of its "
           "own. Give the part a `target`, a text of your choosing, and answer it with the panel's "
           "`on_click(|target, path| ...)`, which gets that text and the path of the note the panel shows (an "
           "`Option`). A row, a block, a chip, an empty view and a choice take a `target` too, and their "
           "changes reach `on_change(|target, value, path| ...)`. A button may instead run a command: its "
           "`command` is the command's id (`commands::add(...).id()`, or one of tavrik's own). A part with "
           "an `on_click` is refused when the view is built, saying so. A tab, a dialog, a wizard and a board "
           "card are wired the same way, with their own `on_click`.\n\n"
           "```rust\n"
           "use tavrik::{notes, view, views};\n\n"
           "// A button that opens a note: its target is the note's path.\n"
           "fn open_button(label, path) {\n"
           "    let button = view::button(label);\n"
           "    button.insert(\"target\", path);\n"
           "    button\n"
           "}\n\n"
           "pub fn ready() {\n"
           "    let panel = views::panel(\"jump\", \"Jump to\", |_note| {\n"
           "        view::column([open_button(\"Ideas\", \"Ideas.md\"), open_button(\"Plans\", \"Plans.md\")])\n"
           "    });\n"
           "    panel.on_click(|target, _path| notes::open(target));\n"
           "}\n"
           "```\n\n"
           "It needs `permissions = [\"ui\", \"notes.read\"]`.\n\n"
           "## Icons\n\n"
           "Where a view part, a panel, a tab or a status item takes an icon (\"Icon or "
           "text\"), give an `Icon` (`Icon::File`) or its name as text (\"file\"). A name without a dot is first "
           "looked for among the plugin's own `[[icons]]`, so `#{ icon: \"goal\" }` is its `goal` icon, from its "
           "file or drawn with `icons::draw`; a name tavrik doesn't know shows the plugin icon.\n\n"
           "## What tavrik writes in a note\n\n"
           "A note made in the window gets `created` in its front matter, and each save from the editor sets "
           "`updated`, both the local time (like 2027-01-04T09:30:00+01:00): these are the `created` and "
           "`updated` properties of Settings › Properties, which the person can remove. A handler of "
           "`note.saved` reading the note sees them, and a plugin that compares a note's text with what it wrote "
           "should leave them out.\n\n"
           "## Where errors go\n\n"
           "A call that raises stops the handler it ran in. The error, with its line, goes to the plugin's "
           "log: tavrik's log (the `logs` folder of tavrik's settings folder, each line tagged with the "
           "plugin's id), whose latest lines the plugin's page in Settings › Plugins shows (Show all opens the "
           "rest). A call that runs too long or takes too much memory is halted: that call fails, and the "
           "plugin goes on. A plugin whose calls fail 3 times in a minute is stopped: a notice names it and "
           "why, and Settings › Plugins shows it stopped with a Start again button; its switch stays on, so "
           "it runs again when you press Start again, when its files change, or when tavrik starts next. "
           "`tavrik plugin check` lists every compile error, each with its line, several in one function too; a function your permissions "
           "don't open is named with the permission that opens it.\n\n"
           + limits_text();
}

void permissions_text(std::string& out) {
    out += "## Permissions\n\n"
           "`permissions = [...]` in plugin.toml; the approval prompt shows each in these words.\n\n";
    for (std::size_t n = 0; n < kPermissionCount; ++n) {
        const auto p = static_cast<Permission>(n);
        if (is_implied_only(p)) continue;
        out += "- `" + std::string(permission_name(p)) + "`: " + std::string(permission_description(p)) + "\n";
    }
    out += "\nThese four are never listed in `permissions`: plugin.toml's sections give them, and a module that "
           "needs one names it (\"needs markdown\").\n\n";
    for (std::size_t n = 0; n < kPermissionCount; ++n) {
        const auto p = static_cast<Permission>(n);
        if (!is_implied_only(p)) continue;
        out += "- `" + std::string(permission_name(p)) + "`: " + std::string(permission_description(p)) + ". To have it, " +
               std::string(implied_permission_how(p).value_or("")) + ".\n";
    }
    out += "\n";
}

// In the reader's order; a key without a description is listed bare.
void manifest_text(std::string& out) {
    out += "## plugin.toml\n\n";
    for (std::string_view key : manifest_keys()) {
        const auto d = std::find_if(manifest_docs().begin(), manifest_docs().end(),
                                    [&](const ManifestDoc& m) { return m.key == key; });
        out += "- `" + std::string(key) + "`";
        if (d == manifest_docs().end()) {
            out += "\n";
            continue;
        }
        out += ": " + std::string(d->about) + "\n";
        if (!d->example.empty()) out += "\n  ```toml\n  " + std::string(d->example) + "\n  ```\n";
    }
    out += "\n";
}

}  // namespace

std::optional<std::string> api_reference(std::optional<std::string_view> module) {
    const Opened& o = opened();
    if (module) {
        std::string wanted(*module);
        if (!wanted.starts_with("tavrik")) wanted = "tavrik::" + wanted;
        for (const Module& m : o.all) {
            if (module_path_text(m) != wanted) continue;
            std::string out;
            module_text(out, m);
            return out;
        }
        return std::nullopt;
    }
    std::string out =
        "# tavrik plugin API\n\n"
        "A plugin is a folder with `plugin.toml` and a script (`main.rn`, the language of script/LANGUAGE.md). "
        "`tavrik plugin new ID` makes one that works; `tavrik plugin check` compiles it; `tavrik plugin dev` "
        "links it into tavrik, which reloads it when you save; `tavrik plugin pack` makes the package to share. "
        "This text is what `tavrik plugin api` prints; `tavrik plugin api notes` prints one module.\n\n"
        "An example: a command, a status item that follows typing and a side panel.\n\n"
        "```rust\n"
        "use tavrik::{commands, events, notices, status, views, view, Event, Icon};\n\n"
        "pub fn ready() {\n"
        "    commands::add(\"hello\", \"Say hello\", |_key| notices::info(\"Hello\"));\n"
        "    let item = status::add(\"words\");\n"
        "    events::on(Event::NoteChanged, |e| item.set(#{ text: e.path }));\n"
        "    views::panel(\"info\", \"Note info\", |note| match note {\n"
        "        Some(n) => view::column([view::header(Icon::File, n.title(), n.path()), view::fact(Icon::Text, \"Words\", n.words())]),\n"
        "        None => view::empty(Icon::Info, \"No note\", \"Open a note to see it here.\"),\n"
        "    });\n"
        "}\n"
        "```\n\n"
        "It needs `permissions = [\"commands\", \"notify\", \"ui\", \"notes.read\"]`.\n\n";
    changes_text(out);
    manifest_text(out);
    permissions_text(out);
    events_text(out);
    lifecycle_text(out);
    out += "## Modules\n\n"
           "Each function: its arguments and their kinds, its result, what opens it, and what it does and "
           "raises. A module your permissions don't open isn't there: `tavrik plugin check` says which "
           "permission opens it. What a script hands tavrik to keep, write or show (a store's value, JSON, "
           "an item's options, view parts) is plain data: true or false, numbers, text, and lists and "
           "objects of those; an `Option` or `()` isn't, so leave such a key out.\n\n";
    for (const Module& m : o.all) module_text(out, m);
    return out;
}

}  // namespace tavrik::script::api

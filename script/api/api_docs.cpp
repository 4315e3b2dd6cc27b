#include "script/api/api_docs.h"

namespace tavrik::script::api {

const std::vector<FunctionDoc>& function_docs() {
    static const std::vector<FunctionDoc> docs{
        {"log::debug", "text: text", "unit",
         "Writes the text to the plugin's log at debug level; give another value as text (`json::text(value)`, or a template string)."},
        {"log::info", "text: text", "unit",
         "Writes the text to the plugin's log at info level; give another value as text (`json::text(value)`, or a template string)."},
        {"log::warn", "text: text", "unit",
         "Writes the text to the plugin's log at warn level; give another value as text (`json::text(value)`, or a template string)."},
        {"log::error", "text: text", "unit",
         "Writes the text to the plugin's log at error level; give another value as text (`json::text(value)`, or a template string)."},
        {"events::on", "event: Event or text, handler: fn(event)", "unit",
         "Calls the handler with each event of that name (`Event::NoteSaved` or \"note.saved\"; \"note.*\" hears a group). The handler gets an object with `name` and the event's fields (Events below)."},
        {"events::off", "event: Event or text", "unit",
         "Forgets every handler of that name."},
        {"events::channel", "name: text", "Channel",
         "A channel of the plugin's own that other plugins holding plugins.hear can listen to."},
        {"events::share", "name: text", "Share",
         "Shares values under the name with the plugins that hear this one."},
        {"events::from", "plugin: text, name: text", "Heard",
         "Listens to another plugin's shared name; needs plugins.hear and that plugin in `[plugins] hears`."},
        {"store::get", "key: text", "Option<any>",
         "The value kept under the key in the plugin's store.toml."},
        {"store::set", "key: text, value: any", "unit",
         "Keeps the value; raises \"the store is full: it holds up to 1024 KB\" past 1 MiB."},
        {"store::remove", "key: text", "unit",
         "Forgets the key."},
        {"settings::get", "key: text", "any",
         "The setting's value itself (not an `Option`): as the person set it, else its `default` from `[[settings]]`; `()` for a key `[[settings]]` doesn't declare."},
        {"settings::set", "key: text, value: any", "unit",
         "Sets one of the plugin's own settings; a value its `[[settings]]` entry refuses raises why."},
        {"settings::on_suggest", "handler: fn(key, text)", "unit",
         "Calls the handler while the person types into a setting with `suggest = true`."},
        {"settings::suggest", "target: text, text: text, items: list", "unit",
         "Answers `on_suggest` for the setting `target` (its key) and the `text` typed there: `items` is a list of text, or of `#{ text, detail, icon, value }`, shown while that text is still the last typed."},
        {"secrets::get", "name: text", "Option<text>",
         "A secret kept in the system's keychain for this plugin."},
        {"secrets::set", "name: text, value: text", "unit",
         "Keeps a secret in the keychain, never in a file."},
        {"secrets::remove", "name: text", "unit",
         "Forgets the secret."},
        {"json::parse", "text: text", "Result<any, text>",
         "Reads JSON; `Err(\"it isn't JSON: …\")` when it isn't."},
        {"json::text", "value: any", "text",
         "The value as compact JSON."},
        {"toml::parse", "text: text", "Result<any, text>",
         "Reads TOML (at most 1 MB); `Err` with the reader's message."},
        {"toml::text", "value: object", "text",
         "The object as TOML; keys that aren't bare are quoted once. Raises \"TOML is an object at the top\"."},
        {"yaml::parse", "text: text", "Result<any, text>",
         "Reads YAML (at most 1 MB)."},
        {"yaml::text", "value: any", "text",
         "The value as YAML; raises \"it can't be written as YAML: …\"."},
        {"yaml::front_matter", "text: text", "Result<object, text>",
         "A note's front matter read as YAML; an empty object without one."},
        {"preview::on", "name: text, handler: fn()", "unit",
         "Runs the handler when `tavrik preview plugin ID/NAME` asks for that preview; the name must be in `[[previews]]`."},
        {"perf::start", "name: text", "Timer",
         "Starts a timer; `timer.stop()` logs how long it ran."},
        {"time::now", "", "integer",
         "The time now, in whole seconds since 1970 (UTC), the fraction dropped."},
        {"time::format", "time: integer, pattern: text", "text",
         "The time as text in the local zone (\"%Y-%m-%d %H:%M\")."},
        {"time::parse", "text: text", "Option<integer>",
         "A date or date and time (ISO 8601) in whole seconds since 1970; a time without an offset is UTC."},
        {"time::ago", "time: integer", "text",
         "\"3 minutes ago\" and the like."},
        {"time::after", "seconds: number, handler: fn()", "integer",
         "Calls the handler once, later; the number cancels it."},
        {"time::every", "seconds: number, handler: fn()", "integer",
         "Calls the handler again and again, first one period after the call; the number cancels it. It repeats at most once a second: a shorter period raises \"time::every repeats at most once a second\"."},
        {"time::cancel", "timer: integer", "unit",
         "Cancels a timer of `after` or `every`."},
        {"math::pi", "", "float",
         "π."},
        {"math::sin", "x: number", "float",
         "Sine (radians)."},
        {"math::cos", "x: number", "float",
         "Cosine (radians)."},
        {"math::tan", "x: number", "float",
         "Tangent (radians)."},
        {"math::asin", "x: number", "float",
         "Arc sine."},
        {"math::acos", "x: number", "float",
         "Arc cosine."},
        {"math::atan", "x: number", "float",
         "Arc tangent."},
        {"math::atan2", "y: number, x: number", "float",
         "The angle of the point (x, y)."},
        {"math::hypot", "x: number, y: number", "float",
         "The length of (x, y)."},
        {"math::radians", "degrees: number", "float",
         "Degrees to radians."},
        {"math::degrees", "radians: number", "float",
         "Radians to degrees."},
        {"math::exp", "x: number", "float",
         "e to the x."},
        {"math::ln", "x: number", "float",
         "Natural logarithm."},
        {"math::log10", "x: number", "float",
         "Logarithm to base 10."},
        {"math::round", "x: number", "integer",
         "Rounded to the nearest whole number."},
        {"math::floor", "x: number", "integer",
         "Rounded down."},
        {"math::ceil", "x: number", "integer",
         "Rounded up."},
        {"math::float", "x: number", "float",
         "The number as a float."},
        {"math::abs", "x: number", "number",
         "Without its sign."},
        {"math::min", "a: number, b: number", "number",
         "The smaller."},
        {"math::max", "a: number, b: number", "number",
         "The larger."},
        {"math::clamp", "x: number, low: number, high: number", "number",
         "x held between low and high."},
        {"tex::define", "name: text, body: text", "unit",
         "A math macro for the notes' formulas (`\\R`); raises when the name isn't letters or the body is empty or over 512 bytes."},
        {"tex::remove", "name: text", "unit",
         "Forgets one of the plugin's math macros."},
        {"files::read", "path: text", "Option<text>",
         "`None` when nothing is there, else `Some` of a UTF-8 file from the plugin's own files folder (`plugin-data/ID/files` in tavrik's settings folder, not the vault; the vault's files are files.read's)."},
        {"files::read_bytes", "path: text", "Option<bytes>",
         "A file from the files folder as bytes; `None` when nothing is there."},
        {"files::write", "path: text, data: text or bytes", "unit",
         "Writes a file in the plugin's own files folder, making its folders."},
        {"files::append", "path: text, data: text or bytes", "unit",
         "Adds to the end of a file in the files folder."},
        {"files::list", "folder: text", "list<object>",
         "What a folder of the files folder holds (\"\" for its top): `#{ name, folder, size }` for each entry (`folder` true for a folder, `size` in bytes, 0 for a folder), folders first, then by name."},
        {"files::exists", "path: text", "bool",
         "Whether something is at the path in the files folder."},
        {"files::remove", "path: text", "unit",
         "Removes a file or an empty folder of the files folder."},
        {"files::rename", "from: text, to: text", "unit",
         "Moves a file within the files folder."},
        {"files::usage", "", "object",
         "How many bytes the files folder holds, and its allowance."},
        {"files::open", "path: text", "unit",
         "Opens a file of the files folder with the system's program for it."},
        {"files::show", "path: text", "unit",
         "Shows a file of the files folder in the system's file manager."},
        {"files::zip", "entries: list", "bytes",
         "A zip archive of `[#{ name, data }, …]` (`data` text or bytes, `name` a path inside the zip), as bytes to write with `files::write` or save with `files::save`."},
        {"files::pick", "options: text or object", "Option<object>",
         "Asks the person to pick a file, or a folder with `#{ folder: true }` (needs files.pick); the options are its title, or `#{ title, folder, filters }`. `Some(#{ id, name, folder })`, whose `id` the `picked` functions take; `None` when they cancel."},
        {"files::list_picked", "picked: integer", "list<text>",
         "The paths inside a picked folder, relative to it."},
        {"files::read_picked", "picked: integer, path: text", "Option<text>",
         "A text file the person picked (path \"\"), or one inside a picked folder; `None` when nothing is there."},
        {"files::read_picked_bytes", "picked: integer, path: text", "Option<bytes>",
         "As `read_picked`, as bytes."},
        {"files::save", "options: text or object, data: text or bytes", "Option<text>",
         "Asks where to save the data (needs files.save); `None` when they cancel."},
        {"icons::set", "name: text, icon: Icon or text", "unit",
         "Gives one of the plugin's icon names a built-in icon."},
        {"icons::draw", "name: text, shapes: list", "unit",
         "Draws one of the plugin's icons from canvas shapes. The name is an `[[icons]]` entry with a `name` and no `file` (otherwise its log says \"Icon …: its manifest doesn't leave it to its script\"). A motion among the shapes plays while the pointer is over the icon and stops where it got to when the pointer leaves; with motion turned off it stands still."},
        {"canvas::line", "from: point, to: point", "object",
         "A stroked segment; a point is `[x, y]`."},
        {"canvas::path", "points: list", "object",
         "A stroked line through at least 2 points (`closed: true` joins it)."},
        {"canvas::polygon", "points: list", "object",
         "A filled polygon of at least 3 points."},
        {"canvas::circle", "center: point, radius: number", "object",
         "A stroked circle."},
        {"canvas::dot", "center: point, radius: number", "object",
         "A filled circle."},
        {"canvas::rect", "min: point, max: point", "object",
         "A stroked rectangle."},
        {"canvas::fill_rect", "min: point, max: point", "object",
         "A filled rectangle."},
        {"canvas::arc", "center: point, radius: number, start: number, sweep: number", "object",
         "A stroked arc, angles in radians."},
        {"canvas::spin", "origin: point, period: number", "object",
         "A motion: turns once round the origin every period (seconds)."},
        {"canvas::sway", "origin: point, angle: number, period: number", "object",
         "A motion: swings about the origin."},
        {"canvas::pulse", "origin: point, amount: number, period: number", "object",
         "A motion: grows and shrinks about the origin."},
        {"canvas::bob", "by: point, period: number", "object",
         "A motion: moves out by the offset and back."},
        {"canvas::drift", "by: point, period: number", "object",
         "A motion: moves along the offset, fading out."},
        {"canvas::fade", "low: number, period: number", "object",
         "A motion: opacity swings between 1 and low."},
        {"canvas::blink", "period: number", "object",
         "A motion: shown for most of each period, hidden for the rest."},
        {"canvas::moving", "shapes: list, motion: any", "list",
         "The shapes, each with the motion."},
        {"canvas::keys", "tracks: object", "object",
         "A motion of key frames."},
        {"canvas::ease", "name: text, t: number", "float",
         "An easing curve (\"linear\", \"in\", \"out\", \"in_out\") at t."},
        {"view::column", "items: list", "object",
         "Parts one under another."},
        {"view::columns", "items: list", "object",
         "Parts side by side, each given at least `min` points (160 unless set): where the width holds fewer, the rest wrap to rows below, so three buttons in a side panel go one under another unless `min` is smaller. Written out, `#{ kind: \"columns\", items, min, gap, weights, max }`: `min` 40 to 2000, `gap` between them (12), `weights` a share for each, `max` the widest the row grows."},
        {"view::caption", "text: text", "object",
         "A small caption, drawn in capitals (\"Pick one\" shows as PICK ONE)."},
        {"view::note", "text: text", "object",
         "A line of quiet text."},
        {"view::header", "icon: Icon or text, title: text, subtitle: text", "object",
         "A heading with an icon."},
        {"view::fact", "icon: Icon or text, name: text, value: any", "object",
         "A name and its value."},
        {"view::stats", "items: list", "object",
         "Figures with labels."},
        {"view::chips", "chips: list", "object",
         "Small labels in a row."},
        {"view::row", "icon: Icon or text, text: text", "object",
         "A row with an icon."},
        {"view::block", "icon: Icon or text, title: text, lines: list", "object",
         "A titled block of lines."},
        {"view::progress", "done: number, total: number", "object",
         "A progress bar."},
        {"view::button", "label: text", "object",
         "A button. It does something through a `target` its view's `on_click` hears, or a `command` it runs (A panel's buttons, above); an `on_click` of its own is refused when the view is built. Its `icon` and its `tone` (\"plain\", \"soft\", \"primary\", \"danger\") are options too."},
        {"view::empty", "icon: Icon or text, title: text, body: text", "object",
         "What an empty view shows."},
        {"view::divider", "", "object",
         "A line between parts."},
        {"view::switch", "label: text, on: bool", "object",
         "A switch."},
        {"view::check", "text: text, done: bool", "object",
         "A check box line."},
        {"view::input", "hint: text", "object",
         "A text field; it starts empty and empties once its text is given, so show the current value beside it (`view::fact`) or in its hint (`view::input(`Now: ${max}`)`). With a `target`, its text reaches `on_change` when Enter is pressed in it, and before the click of a button that ends its typing, so the button's `on_click` finds it there."},
        {"view::dropdown", "options: list, selected: any", "object",
         "A drop-down list."},
        {"view::segmented", "options: list, selected: any", "object",
         "A row of choices."},
        {"view::pill", "text: text", "object",
         "A rounded label."},
        {"view::sparkline", "values: list", "object",
         "A small line chart."},
        {"view::tiles", "items: list", "object",
         "Tiles in a grid."},
        {"view::fold", "title: text, items: list", "object",
         "Parts that fold away under a title."},
        {"view::bars", "values: list", "object",
         "A bar chart."},
        {"view::metrics", "items: list", "object",
         "Metrics with their changes."},
        {"view::range", "label: text, low: number, high: number", "object",
         "A range slider."},
        {"view::markdown", "text: text", "object",
         "Markdown, drawn as notes are."},
        {"view::code", "text: text", "object",
         "Code in a monospaced block."},
        {"view::lanes", "lanes: list", "object",
         "Lanes of cards."},
        {"view::space", "size: number", "object",
         "Empty space."},
        {"view::page", "title: text, view: object", "object",
         "A page with a title, for tabs."},
        {"templates::add", "name: text, handler: fn(call)", "unit",
         "A template function `tp.NAME.name(...)`, NAME being the part of the plugin id after its last \".\" with \"-\" made \"_\"."},
        {"templates::answer", "id: integer, value: any", "unit",
         "Answers a template call later, by its `id`."},
        {"commands::add", "key: text, description: text or object, handler: fn(key)", "Command",
         "A command in the palette, `plugin.ID.KEY`. The description is its title, or `#{ title, shortcut, category, icon, keywords, slash, snippet, block }`; the handler gets the key. `command.remove()` takes it out."},
        {"commands::run", "command: Command or text", "unit",
         "Runs a command of tavrik's (`Command::NewNote`) or one of the plugin's own."},
        {"views::panel", "key: text, title: text or object, view: fn(Option<Note>)", "Panel",
         "A side panel, given its title or `#{ title, icon }`. Its view function gets the note in front (`Some(note)`) or `None`, and returns view parts."},
        {"views::tab", "key: text, title: text or object, view: fn(Option<Note>)", "Tab",
         "A tab of the plugin's own, drawn by the view function; given its title or `#{ title, icon, wide }`."},
        {"views::card", "key: text, options: object, view: fn(Option<Note>)", "Card",
         "A hover card part (needs notes.read too); `#{ on }` names where it shows: \"note\", \"file\", \"folder\" or a list of them."},
        {"sections::add", "key: text, title: text or object", "Section",
         "A section in the sidebar; `section.set(items)` fills it."},
        {"status::add", "key: text", "Status",
         "A status bar item; `item.set(#{ text, icon, icon_color, color, hint, command, side, order, card })` shows it (or `item.set(text)`): `color` like \"#ff8800\", `side` \"left\" or \"right\", `hint` its tooltip, `command` the id a click runs."},
        {"tools::add", "key: text", "Tool",
         "A formatting-bar tool button."},
        {"zones::add", "place: Zone or text, key: text, label: text, handler: fn()", "Entry",
         "An item in a place of the window: `Zone::TitlebarLeft`, `Zone::TitlebarRight`, a menu, a tray. `#{ menu: [...] }` items run their handlers."},
        {"zones::open", "key: text, title: text", "OwnZone",
         "A place of the plugin's own that other items can go in."},
        {"dialogs::confirm", "options: text or object, handler: fn(bool)", "unit",
         "Asks yes or no and calls the handler with true when the person confirms, false when they cancel or close it. The options are its title, or `#{ title, message, icon, confirm, cancel, danger, lines, note }`: `title` the heading (needed), `message` the text under it, `icon` an icon name, `confirm` and `cancel` the two buttons' labels (\"OK\" and \"Cancel\" unless given), `danger: true` draws the confirming button red, `lines` a list of texts shown as a list, `note` a quiet line under them."},
        {"dialogs::prompt", "options: text or object, handler: fn(Option<text>)", "unit",
         "Asks for a line of text and calls the handler with `Some(text)` when the person confirms, `None` when they cancel or close it. The options are its title, or `#{ title, message, icon, value, placeholder, confirm, cancel }`: `title` the heading (needed), `message` the text above the field, `icon` an icon name, `value` the text the field starts with (empty unless given), `placeholder` the faint hint an empty field shows, `confirm` and `cancel` the two buttons' labels (\"OK\" and \"Cancel\" unless given); any other key raises \"a dialog has no option “…”\"."},
        {"dialogs::open", "key: text, options: text or object, view: fn()", "Dialog",
         "A dialog drawn by the view function: its title, or `#{ title, message, icon, buttons, danger, lines, note }` (at most 4 buttons; \"OK\" without)."},
        {"wizards::open", "key: text, options: object, view: fn(page)", "Wizard",
         "A dialog of pages: `#{ pages, done, skip, icon }`, `pages` from 1 to 12; `view(page)` builds each, from 0."},
        {"hidden::hide", "path: text", "unit",
         "Hides a vault path from the sidebar; \"there's nothing at “…” in the vault\" when nothing is there."},
        {"hidden::show", "path: text", "unit",
         "Shows a hidden path again."},
        {"hidden::list", "", "list<text>",
         "The hidden paths, sorted."},
        {"hidden::is_hidden", "path: text", "Option<bool>",
         "Whether the path is hidden or lies in a hidden folder."},
        {"vault::is_sealed", "", "Option<bool>",
         "Whether the vault is encrypted or remote rather than a plain folder."},
        {"notes::read", "path: text", "Option<Note>",
         "The note (\"Ideas\" is Ideas.md), with the unsaved edits of its tab; `None` when there is no such note. Raises \"“…” isn't a path in the vault\" (an absolute path or \"..\") and \"“…” isn't a note\" (a board, drawing, picture, PDF, sound or video)."},
        {"notes::list", "folder: text", "list<text>",
         "The notes in the folder and below (\"\" for the whole vault)."},
        {"notes::search", "query: text", "list<object>",
         "At most 50 hits of the vault search, each `#{ path, title, snippet }`."},
        {"notes::tagged", "tag: text", "list<text>",
         "The notes with the tag (\"#idea\" or \"idea\")."},
        {"notes::having", "key: text", "list<text>",
         "The notes whose front matter has the property."},
        {"notes::with_property", "key: text, value: text or number or bool", "list<text>",
         "The notes whose property has the value."},
        {"notes::properties", "path: text", "Option<object>",
         "The note's front matter; `None` without such a note."},
        {"notes::open", "path: text", "unit",
         "Opens the note in a tab; raises \"there's no note “…”\"."},
        {"notes::open_as", "path: text, options: object", "unit",
         "Opens a text file: `#{ read_only, code, language }`."},
        {"notes::property_types", "path: text", "Option<object>",
         "Each property's type name (\"text\", \"number\", \"date\", \"tags\", …)."},
        {"notes::folder_note", "folder: text", "Option<text>",
         "The folder's own note (named like the folder); \"\" is the vault's top."},
        {"notes::write", "path: text, text: text", "unit",
         "Replaces the note's text. An open note's tab takes it as one edit you can undo, saved as any edit; raises \"there's no note “…”; notes::create makes one\", \"“…” leads out of the vault\" for a link out of it, \"couldn't write it: …\"."},
        {"notes::create", "path: text, text: text", "unit",
         "Makes a new note and its folders: `notes::list` sees it once the call returns, and it brings the event `note.created` with its path (not `note.saved`); raises \"there's a note “…” already\", \"“…” leads out of the vault\" for a link out of it, \"couldn't make it: …\"."},
        {"notes::rename", "path: text, name: text", "unit",
         "Gives the note a new name in its folder. A taken name or one with [ ] ^ | # is refused on the status line, not raised."},
        {"notes::delete", "path: text", "unit",
         "Moves the note to the Trash; raises \"there's no note “…”\"."},
        {"boards::card", "key: text, title: text or object, handler: fn(object)", "BoardCard",
         "A kind of card of the plugin's own for boards, given its title or `#{ title, icon, width, height, data }` (width and height 40 to 4000)."},
        {"boards::read", "path: text", "Option<object>",
         "The board `#{ nodes, edges }` (JSON Canvas)."},
        {"boards::get", "path: text, id: text", "Option<object>",
         "One card of the board."},
        {"boards::current", "", "Option<object>",
         "The board in front: `#{ path, selected }`; `None` when another tab is."},
        {"boards::open", "path: text", "unit",
         "Opens the board in a tab; raises \"there's no board “…”\"."},
        {"boards::write", "path: text, board: object", "unit",
         "Replaces the whole board."},
        {"boards::add", "path: text, card: object", "text",
         "Adds a card; its id."},
        {"boards::update", "path: text, id: text, changes: object", "unit",
         "Changes a card's or arrow's fields."},
        {"boards::remove", "path: text, ids: text or list", "unit",
         "Removes cards and arrows."},
        {"boards::connect", "path: text, from: text, to: text, options: object", "text",
         "An arrow between two cards; its id."},
        {"drawings::read", "path: text", "Option<object>",
         "The drawing `#{ elements, background }`; `None` when there is none."},
        {"drawings::get", "path: text, id: text", "Option<object>",
         "One element of the drawing."},
        {"drawings::current", "", "Option<object>",
         "The drawing in front: `#{ path, selected }`; `None` when another tab is."},
        {"drawings::open", "path: text", "unit",
         "Opens the drawing in a tab; raises \"there's no drawing “…”\"."},
        {"drawings::pick", "path: text, ids: text or list", "unit",
         "Selects elements of an open drawing; raises \"“…” isn't open, so nothing in it can be picked\"."},
        {"drawings::write", "path: text, drawing: object", "unit",
         "Replaces the drawing's elements."},
        {"drawings::add", "path: text, element: object or list", "text or list",
         "Adds elements; their ids."},
        {"drawings::update", "path: text, id: text, changes: object or list", "unit",
         "Changes an element's fields."},
        {"drawings::remove", "path: text, ids: text or list", "unit",
         "Removes elements."},
        {"editor::path", "", "Option<text>",
         "The path of the note in front."},
        {"editor::note", "", "Option<Note>",
         "The note in front."},
        {"editor::text", "", "Option<text>",
         "The text of the note in front."},
        {"editor::selection", "", "Option<object>",
         "`#{ start, end, text }`: the primary selection's start and end (in characters), and the text of every selection that holds some, in the note's order, joined by its line ending."},
        {"editor::insert", "text: text", "unit",
         "Types the text at every caret, each selection replaced; raises \"the note in front is only to read\" and \"there's no note in front\"."},
        {"editor::set_selection", "anchor: integer, head: integer", "unit",
         "Selects from anchor to head, in characters, in place of every selection; a note open only to read may be selected in too. Raises \"there's no note in front\"."},
        {"editor::take_keys", "take: bool", "unit",
         "Takes the keys typed into the note (needs keys.take)."},
        {"editor::insert_snippet", "snippet: text", "unit",
         "Puts the snippet in place of the selection, the caret where its first `$0` was (at its end without one); raises as `insert` does."},
        {"editor::replace", "from: integer, to: integer, text: text", "unit",
         "Replaces a range of characters (a range past the end stops at it); raises as `insert` does."},
        {"notices::info", "text: text", "unit",
         "A notice in the corner."},
        {"notices::success", "text: text", "unit",
         "A notice that something went well."},
        {"notices::warn", "text: text", "unit",
         "A warning notice."},
        {"notices::error", "text: text", "unit",
         "An error notice."},
        {"clipboard::copy", "text: text", "unit",
         "Puts the text on the clipboard (needs clipboard.write)."},
        {"clipboard::paste", "", "Option<text>",
         "The clipboard's text, `None` when it holds none (needs clipboard.read). Raises \"the clipboard can't be read: …\" with the reason when it can't be read."},
        {"links::open", "address: text", "unit",
         "Opens an https, http or mailto address in the browser."},
        {"links::on_title", "handler: fn(id, url)", "unit",
         "Gives titles to pasted links; answer with `links::title`."},
        {"links::title", "id: integer, title: text", "unit",
         "Answers a title call."},
        {"links::no_title", "id: integer", "unit",
         "Answers a title call with no title."},
        {"net::fetch", "request: text or object, handler: fn(reply)", "unit",
         "Sends an https request to a host listed in `[net] hosts` and returns at once; `handler(reply)` gets `#{ status, ok, url, headers, text }` when it is answered, or a text saying why it failed. The request is the address, or `#{ url, method, headers, body, json, form, account }` (`url` alone is a GET; at most one of `body`, `json` and `form`)."},
        {"net::encode", "text: text", "text",
         "The text escaped for a URL."},
        {"ipc::connect", "name: text, handler: fn(event)", "Socket",
         "A local socket listed in `[ipc] sockets` (\"run:NAME\" or \"own:NAME\")."},
        {"sound::play", "name: text", "integer",
         "Plays one of the plugin's `[[sounds]]`; the number stops it."},
        {"sound::play_with", "name: text, options: object", "integer",
         "Plays with `#{ volume, loop }`."},
        {"sound::play_bytes", "data: bytes", "integer",
         "Plays a WAV file's bytes."},
        {"sound::tone", "hz: float, ms: integer", "integer",
         "A sine tone of `hz` (20 to 20000, written as a float: `440.0`) for `ms` milliseconds (1 to 60000)."},
        {"sound::synth", "spec: object", "integer",
         "A generated sound."},
        {"sound::samples", "samples: list, rate: integer, channels: integer", "integer",
         "Plays raw samples."},
        {"sound::stream", "rate: integer, channels: integer", "integer",
         "A stream to push samples into."},
        {"sound::push", "stream: integer, samples: list", "integer",
         "More samples for a stream; gives how many were queued."},
        {"sound::stop", "sound: integer", "unit",
         "Stops a sound."},
        {"sound::stop_all", "", "unit",
         "Stops the plugin's sounds."},
        {"sound::wav", "samples: list, rate: integer, channels: integer", "bytes",
         "Samples as a WAV file."},
        {"blocks::on", "language: text, handler: fn(text)", "unit",
         "Draws the notes' fenced blocks of that language (needs markdown)."},
        {"blocks::refresh", "language: text", "unit",
         "Draws those blocks again."},
        {"accounts::sign_in", "account: text, handler: fn(result)", "unit",
         "Signs in to an `[[accounts]]` account in the browser."},
        {"accounts::signed_in", "account: text", "bool",
         "Whether the person is signed in."},
        {"accounts::sign_out", "account: text", "unit",
         "Forgets the account's tokens."},
    };
    return docs;
}

const std::vector<EventDoc>& event_docs() {
    static const std::vector<EventDoc> docs{
        {"AppReady", "no fields."},
        {"SecondInstance", "`args` (list of texts) and `cwd`: what a second start of tavrik handed over."},
        {"VaultOpened", "`name_of_vault`."},
        {"NoteOpened", "`path`."},
        {"NoteClosed", "`path`."},
        {"NoteChanged", "`path`, the note typed in; while the typing goes on, at most as often as the rate above."},
        {"NoteSaved", "`path`, after the file was written."},
        {"NoteCreated", "`path`: a note made in the window, from a template, put back from Recently deleted, or by `notes::create` (a made note brings no `note.saved`)."},
        {"NoteRenamed", "`from` and `to`."},
        {"NoteDeleted", "`path`, moved to the Trash."},
        {"DrawingOpened", "`path`."},
        {"DrawingSaved", "`path`."},
        {"ThemeChanged", "`id` (the theme) and `dark` (bool)."},
        {"CommandRan", "`id`, the command's id."},
        {"SidebarItem", "`section` and `item`: a click on a row of the plugin's section."},
        {"KeyDown", "`key`, `place`, `shift`, `ctrl`, `alt`, `command`, `taken`, `repeat`."},
        {"KeyUp", "as KeyDown, without `repeat`."},
        {"HiddenChanged", "`path` and `hidden` (bool)."},
        {"ZoneChanged", "`zone`: the place of the plugin's own that changed."},
        {"SoundWants", "`id` and `ms`: a stream wants more samples."},
        {"SoundEnded", "`id`: a sound ended."},
        {"AnyApp", "every app.* event."},
        {"AnyVault", "every vault.* event."},
        {"AnyNote", "every note.* event."},
        {"AnyDrawing", "every drawing.* event."},
        {"AnyKey", "key.down and key.up."},
        {"AnySound", "sound.wants and sound.ended."},
    };
    return docs;
}

const std::vector<TypeDoc>& type_docs() {
    static const std::vector<TypeDoc> docs{
        {"tavrik::Note", "A note as the script reads it: `notes::read`, `notes::current` and a view function give one.",
         "use tavrik::{log, notes};\n"
         "\n"
         "pub fn ready() {\n"
         "    if let Some(note) = notes::read(\"Ideas\") {\n"
         "        log::info(`${note.title()}: ${note.words()} words, tags ${note.tags()}`);\n"
         "        for task in note.tasks() {\n"
         "            log::info(`line ${task.line}: ${task.text}`);\n"
         "        }\n"
         "    }\n"
         "}"},
        {"tavrik::Key", "A key of the keyboard, as `Key::A` and as key events give it.",
         "use tavrik::{events, log, Event};\n"
         "\n"
         "pub fn ready() {\n"
         "    events::on(Event::KeyDown, |e| {\n"
         "        if e.key.is_letter() {\n"
         "            log::info(`a letter: ${e.key}`);\n"
         "        }\n"
         "    });\n"
         "}"},
        {"events::Channel", "A channel of the plugin's own: its parts talk on it, and plugins that hear it listen.",
         "use tavrik::{events, log};\n"
         "\n"
         "pub fn ready() {\n"
         "    let saved = events::channel(\"saved\");\n"
         "    saved.on(|value| log::info(`saved ${value}`));\n"
         "    saved.emit(#{ path: \"Ideas.md\" });\n"
         "}"},
        {"events::Share", "What the plugin shares under a name with the plugins that hear it.",
         "use tavrik::events;\n"
         "\n"
         "pub fn ready() {\n"
         "    let counts = events::share(\"counts\");\n"
         "    counts.emit(#{ words: 120 });\n"
         "}"},
        {"events::Heard", "Another plugin's shared name, listened to.",
         "use tavrik::{events, log};\n"
         "\n"
         "pub fn ready() {\n"
         "    let counts = events::from(\"ada.words\", \"counts\");\n"
         "    counts.on(|value| log::info(`they counted ${value.words}`));\n"
         "}"},
        {"perf::Timer", "A running timer of `perf::start`.",
         "use tavrik::{notes, perf};\n"
         "\n"
         "pub fn ready() {\n"
         "    let timer = perf::start(\"search\");\n"
         "    notes::search(\"lighthouse\");\n"
         "    timer.stop();\n"
         "}"},
        {"commands::Command", "A command the plugin added to the palette.",
         "use tavrik::{commands, notices, status};\n"
         "\n"
         "pub fn ready() {\n"
         "    let hello = commands::add(\"hello\", \"Say hello\", |_key| notices::info(\"Hello\"));\n"
         "    // A click on the status item runs it.\n"
         "    status::add(\"hello\").set(#{ text: \"Hello\", command: hello.id() });\n"
         "}"},
        {"views::Panel", "A side panel of the plugin's own, drawn by its view function; its buttons are answered by its `on_click` (A panel's buttons, above).",
         "use tavrik::{notes, view, views, Icon};\n"
         "\n"
         "fn open_button(label, path) {\n"
         "    let button = view::button(label);\n"
         "    button.insert(\"target\", path);\n"
         "    button\n"
         "}\n"
         "\n"
         "pub fn ready() {\n"
         "    let panel = views::panel(\"jump\", \"Jump to\", |note| match note {\n"
         "        Some(n) => view::column([view::header(Icon::File, n.title(), n.path()), open_button(\"Ideas\", \"Ideas.md\")]),\n"
         "        None => view::empty(Icon::Info, \"No note\", \"Open a note to see it here.\"),\n"
         "    });\n"
         "    panel.on_click(|target, _path| notes::open(target));\n"
         "    panel.badge(1);\n"
         "    panel.show();\n"
         "}"},
        {"views::Tab", "A tab of the plugin's own; wired as a panel is.",
         "use tavrik::{log, view, views};\n"
         "\n"
         "fn pick(label) {\n"
         "    let button = view::button(label);\n"
         "    button.insert(\"target\", label);\n"
         "    button\n"
         "}\n"
         "\n"
         "pub fn ready() {\n"
         "    let tab = views::tab(\"board\", \"Today\", |_note| view::column([view::caption(\"Pick one\"), pick(\"Tea\"), pick(\"Coffee\")]));\n"
         "    tab.on_click(|target, _path| log::info(`picked ${target}`));\n"
         "    tab.open();\n"
         "}"},
        {"views::Card", "A hover card part of the plugin's own.",
         "use tavrik::{view, views, Icon};\n"
         "\n"
         "pub fn ready() {\n"
         "    let card = views::card(\"words\", \"Words\", |note| match note {\n"
         "        Some(n) => view::fact(Icon::Text, \"Words\", n.words()),\n"
         "        None => view::caption(\"No note\"),\n"
         "    });\n"
         "    card.refresh();\n"
         "}"},
        {"sections::Section", "A section of the plugin's own in the sidebar.",
         "use tavrik::{log, sections};\n"
         "\n"
         "pub fn ready() {\n"
         "    let reading = sections::add(\"queue\", \"Reading queue\");\n"
         "    reading.set([#{ id: \"ideas\", name: \"Ideas\", note: \"Ideas.md\" }]);\n"
         "    reading.menu(\"done\", \"Mark as read\", |item| log::info(`read ${item}`));\n"
         "}"},
        {"status::Status", "An item of the plugin's own on the status bar.",
         "use tavrik::{events, status, Event};\n"
         "\n"
         "pub fn ready() {\n"
         "    let item = status::add(\"saved\");\n"
         "    events::on(Event::NoteSaved, |e| item.set(#{ text: `Saved ${e.path}`, side: \"right\" }));\n"
         "}"},
        {"tools::Tool", "A button of the plugin's own in the formatting bar.",
         "use tavrik::{commands, tools};\n"
         "\n"
         "pub fn ready() {\n"
         "    let stamp = commands::add(\"stamp\", \"Stamp the note\", |_key| ());\n"
         "    tools::add(\"stamp\").set(#{ icon: \"clock\", hint: \"Stamp the note\", command: stamp.id() });\n"
         "}"},
        {"zones::Entry", "An item the plugin put in a place of the window.",
         "use tavrik::{log, zones, Zone};\n"
         "\n"
         "pub fn ready() {\n"
         "    let entry = zones::add(Zone::TitlebarRight, \"sync\", \"Sync now\", || log::info(\"sync\"));\n"
         "    entry.menu(\"later\", \"Sync later\", || log::info(\"later\"));\n"
         "}"},
        {"zones::OwnZone", "A place of the plugin's own that other plugins' items go in.",
         "use tavrik::{log, zones};\n"
         "\n"
         "pub fn ready() {\n"
         "    let shelf = zones::open(\"shelf\", \"Shelf\");\n"
         "    for entry in shelf.entries() {\n"
         "        log::info(`${entry.plugin} put ${entry.title} on the shelf`);\n"
         "    }\n"
         "}"},
        {"dialogs::Dialog", "A dialog of the plugin's own, drawn by its view function.",
         "use tavrik::{dialogs, log, view};\n"
         "\n"
         "pub fn ready() {\n"
         "    let dialog = dialogs::open(\"name\", #{ title: \"Name it\", buttons: [\"Save\", \"Cancel\"] }, || {\n"
         "        let field = view::input(\"A name\");\n"
         "        field.insert(\"target\", \"name\");\n"
         "        view::column([field])\n"
         "    });\n"
         "    dialog.on_change(|target, value| log::info(`${target} is ${value}`));\n"
         "    dialog.on_button(|button| log::info(`chose ${button}`));\n"
         "}"},
        {"wizards::Wizard", "A dialog of pages the person goes through.",
         "use tavrik::{log, view, wizards};\n"
         "\n"
         "pub fn ready() {\n"
         "    let tour = wizards::open(\"tour\", #{ pages: 2, done: \"Start\" }, |page| {\n"
         "        view::caption(`Page ${page + 1} of 2`)\n"
         "    });\n"
         "    tour.on_done(|| log::info(\"toured\"));\n"
         "    tour.on_close(|page| log::info(`left on page ${page}`));\n"
         "}"},
        {"boards::BoardCard", "A kind of board card of the plugin's own.",
         "use tavrik::{boards, log, view};\n"
         "\n"
         "fn done_button() {\n"
         "    let button = view::button(\"Done\");\n"
         "    button.insert(\"target\", \"done\");\n"
         "    button\n"
         "}\n"
         "\n"
         "pub fn ready() {\n"
         "    let kind = boards::card(\"task\", \"Task\", |card| view::column([view::caption(card.path), done_button()]));\n"
         "    kind.on_click(|target, card| log::info(`${target} on ${card.id}`));\n"
         "}"},
        {"ipc::Socket", "A local socket to a program on this computer, listed in `[ipc] sockets`.",
         "use tavrik::{ipc, log};\n"
         "\n"
         "pub fn ready() {\n"
         "    let socket = ipc::connect(\"run:editor-bridge\", |event| log::info(`${event.kind}`));\n"
         "    if socket.open() {\n"
         "        socket.send(\"hello\");\n"
         "    }\n"
         "}"},
        {"ipc::Happening", "What a socket's handler is given: what happened (`kind`), and with it the bytes that came, why it closed, or what the program said.",
         "use tavrik::{ipc, log};\n"
         "\n"
         "pub fn ready() {\n"
         "    ipc::connect(\"run:editor-bridge\", |event| match event.kind {\n"
         "        ipc::Event::Data => log::info(`${event.socket} sent ${event.bytes.len()} bytes`),\n"
         "        ipc::Event::Closed => log::info(`closed: ${event.why}`),\n"
         "        _ => (),\n"
         "    });\n"
         "}"},
    };
    return docs;
}

const std::vector<ManifestDoc>& manifest_docs() {
    static const std::vector<ManifestDoc> docs{
        {"id", "AUTHOR.NAME in lower case, letters, digits and \"-\"; the plugin's folder name.", "id = \"ada.word-goal\""},
        {"name", "What people see.", "name = \"Word goal\""},
        {"version", "MAJOR.MINOR.PATCH; an update must not be lower.", "version = \"1.2.0\""},
        {"author", "Who made it.", "author = \"Ada\""},
        {"license", "An SPDX name.", "license = \"MIT\""},
        {"description", "One line for Settings › Plugins.", "description = \"A daily word goal\""},
        {"repository", "Where its source is (https).", "repository = \"https://example.com/ada/word-goal\""},
        {"main", "The script tavrik runs, in the plugin's folder; none for a plugin of looks only.", "main = \"main.rn\""},
        {"permissions", "What it may do (Permissions below); asked of the person before it runs.", "permissions = [\"notes.read\", \"ui\"]"},
        {"net", "The hosts `net::fetch` may reach (with net); \"*.\" matches subdomains.", "[net]\n  hosts = [\"api.example.com\"]"},
        {"ipc", "The local sockets `ipc::connect` may open (with ipc).", "[ipc]\n  sockets = [\"run:example\"]"},
        {"plugins", "The plugins whose shares it hears (with plugins.hear).", "[plugins]\n  hears = [\"ada.tasks\"]"},
        {"contributes", "Themes, an icon pack and block languages it brings.", "[contributes]\n  themes = [\"themes/dusk.toml\"]"},
        {"settings", "Its settings, shown on its page in Settings › Plugins.", "[[settings]]\n  key = \"goal\"\n  type = \"number\"\n  label = \"Words a day\"\n  default = 500"},
        {"syntax", "Marks of its own in notes' text, between an opening and a closing sign, with their look.", "[[syntax]]\n  name = \"spoiler\"\n  open = \"||\"\n  close = \"||\"\n  background = \"key\""},
        {"colors", "Named colours for its marks, in the dark and the light look.", "[[colors]]\n  name = \"key\"\n  label = \"Key\"\n  dark = \"#88c0d0\"\n  light = \"#336699\""},
        {"icons", "Icons of its own, from SVG or PNG files (sockets and sizes as the icon pack takes them); an entry without `file` is drawn by its script (`icons::set`, `icons::draw`).", "[[icons]]\n  name = \"goal\"\n  file = \"icons/goal.svg\"\n\n  [[icons]]\n  name = \"streak\""},
        {"sounds", "Sounds `sound::play` can play.", "[[sounds]]\n  name = \"ding\"\n  file = \"sounds/ding.wav\""},
        {"languages", "Highlighting for code blocks of a language.", "[[languages]]\n  names = [\"ini\"]\n  line_comments = [\";\"]"},
        {"stamps", "Pictures for drawings.", "[[stamps]]\n  file = \"stamps/star.svg\""},
        {"opens", "Files of a kind its own tab opens, with its label.", "[[opens]]\n  extensions = [\"csv\"]\n  view = \"table\"\n  label = \"Table\""},
        {"math", "Math macros for formulas.", "[math]\n  macros = { R = \"\\\\mathbb{R}\" }"},
        {"spelling", "Words and dictionaries for the spelling check.", "[spelling]\n  words = [\"tavrik\"]"},
        {"tavrik", "The tavrik version it was written for.", "tavrik = \"1.0\""},
        {"accounts", "Accounts it signs in to (with accounts); tokens stay in the keychain.", "[[accounts]]\n  id = \"cloud\"\n  name = \"Cloud\"\n  authorize_url = \"https://example.com/auth\"\n  token_url = \"https://example.com/token\"\n  client_id = \"abc\""},
        {"previews", "Previews `tavrik preview plugin ID/NAME` shows.", "[[previews]]\n  name = \"panel\"\n  summary = \"Its side panel\""},
        {"readme", "A Markdown file shown on its page.", "readme = \"README.md\""},
    };
    return docs;
}

}  // namespace tavrik::script::api

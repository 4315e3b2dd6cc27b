#include "script/api/note_type.h"

#include "core/markdown/parse.h"
#include "core/markdown/properties.h"
#include "core/markdown/tags.h"
#include "script/api/api_support.h"
#include "script/object_types.h"
#include "script/plain_data.h"
#include "script/services/data_formats.h"
#include "shared/utf8.h"
#include "shared/white_space.h"

namespace tavrik::script::api {

namespace {

constexpr std::size_t kPathField = 0;
constexpr std::size_t kTextField = 1;

struct NoteMethod {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::string> docs;
    // Reads the note's text; nullptr while the method's reading isn't in this build.
    bool (*read)(Vm& vm, const HostObj* note, Value& out);
};

bool field(Vm&, const HostObj* note, std::size_t index, Value& out) {
    out = note->fields[index];
    return true;
}

// The text's lines: cut at each "\n", a "\r" before it dropped, no empty line after a final "\n".
std::vector<std::string_view> text_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (end < text.size() && line.ends_with('\r')) line.remove_suffix(1);
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

// The front matter as JSON; an empty object when there is none or it can't be read.
nlohmann::json front_matter_or_empty(std::string_view text) {
    Result<nlohmann::json> properties = front_matter_properties(text);
    if (!properties || !properties->is_object()) return nlohmann::json::object();
    return std::move(*properties);
}

bool json_out(Vm& vm, const nlohmann::json& json, Value& out) {
    Result<Value> v = json_to_value(vm, json);
    if (!v) return raise(vm, v.error());
    out = std::move(*v);
    return true;
}

// A heading line's text without its marks: "## Plan ##" gives "Plan".
std::string_view heading_text(std::string_view line) {
    line = trim_unicode_white_start(line);
    while (line.starts_with('#')) line.remove_prefix(1);
    line = trim_unicode_white(line);
    while (line.ends_with('#')) line.remove_suffix(1);
    return trim_unicode_white(line);
}

std::string file_title(std::string_view path) {
    std::size_t slash = path.rfind('/');
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    if (name.ends_with(".md")) name.remove_suffix(3);
    return std::string(name);
}

std::string note_title(std::string_view path, std::string_view text) {
    nlohmann::json properties = front_matter_or_empty(text);
    if (auto t = properties.find("title"); t != properties.end() && t->is_string()) {
        std::string_view title = trim_unicode_white(t->get_ref<const std::string&>());
        if (!title.empty()) return std::string(title);
    }
    std::vector<ParsedLine> parsed = parse_markdown(text, default_parse_options());
    std::vector<std::string_view> lines = text_lines(text);
    for (std::size_t i = 0; i < parsed.size(); ++i) {
        if (parsed[i].kind != LineKind::Heading) continue;
        std::string_view heading = heading_text(i < lines.size() ? lines[i] : std::string_view());
        if (!heading.empty()) return std::string(heading);
        break;
    }
    return file_title(path);
}

bool headings(Vm& vm, const HostObj* n, Value& out) {
    std::string_view text = handle_text(n, kTextField);
    std::vector<ParsedLine> parsed = parse_markdown(text, default_parse_options());
    std::vector<std::string_view> lines = text_lines(text);
    ValueList records;
    for (std::size_t i = 0; i < parsed.size(); ++i) {
        if (parsed[i].kind != LineKind::Heading) continue;
        ValueMap r;
        r["level"] = PlainData(static_cast<std::int64_t>(parsed[i].level));
        r["text"] = PlainData(std::string(heading_text(i < lines.size() ? lines[i] : std::string_view())));
        r["line"] = PlainData(static_cast<std::int64_t>(i + 1));
        records.emplace_back(std::move(r));
    }
    return data_out(vm, PlainData(std::move(records)), out);
}

bool links(Vm& vm, const HostObj* n, Value& out) {
    std::vector<ParsedLine> parsed = parse_markdown(handle_text(n, kTextField), default_parse_options());
    ValueList records;
    for (std::size_t i = 0; i < parsed.size(); ++i) {
        for (const LineLink& link : parsed[i].links) {
            ValueMap r;
            r["to"] = PlainData(link.target.text);
            r["kind"] = PlainData(std::string(link.target.is_url() ? "url" : "note"));
            r["line"] = PlainData(static_cast<std::int64_t>(i + 1));
            records.emplace_back(std::move(r));
        }
    }
    return data_out(vm, PlainData(std::move(records)), out);
}

bool tasks(Vm& vm, const HostObj* n, Value& out) {
    ValueList records;
    std::vector<std::string_view> lines = text_lines(handle_text(n, kTextField));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string_view line = trim_unicode_white_start(lines[i]);
        if (line.size() < 6 || (line[0] != '-' && line[0] != '*' && line[0] != '+') || line[1] != ' ') continue;
        std::string_view box = line.substr(2, 4);
        if (box != "[ ] " && box != "[x] " && box != "[X] ") continue;
        ValueMap r;
        r["text"] = PlainData(std::string(trim_unicode_white(line.substr(6))));
        r["done"] = PlainData(box != "[ ] ");
        r["line"] = PlainData(static_cast<std::int64_t>(i + 1));
        records.emplace_back(std::move(r));
    }
    return data_out(vm, PlainData(std::move(records)), out);
}

std::int64_t word_count(std::string_view body) {
    std::int64_t words = 0;
    bool in_word = false;
    for (std::size_t i = 0; i < body.size();) {
        const bool white = is_unicode_white_space(next_utf8(body, i));
        if (!white && !in_word) ++words;
        in_word = !white;
    }
    return words;
}

const std::vector<NoteMethod>& note_methods() {
    // Never destroyed: a plugin's thread, which nothing waits for, may still be reading it as the
    // program exits.
    static const auto& methods = *new const std::vector<NoteMethod>{
        {"path", {"self"}, {"Its path in the vault, like `Projects/Launch plan.md`."},
         [](Vm& vm, const HostObj* n, Value& out) { return field(vm, n, kPathField, out); }},
        {"text", {"self"}, {"All its text, front matter and all."},
         [](Vm& vm, const HostObj* n, Value& out) { return field(vm, n, kTextField, out); }},
        {"body", {"self"}, {"Its text after its front matter."},
         [](Vm& vm, const HostObj* n, Value& out) {
             std::string_view text = handle_text(n, kTextField);
             return make_text(vm, text.substr(std::min(front_matter_span(text).end, text.size())), out);
         }},
        {"properties", {"self"}, {"Its front matter read as YAML: an object, empty when it has none."},
         [](Vm& vm, const HostObj* n, Value& out) { return json_out(vm, front_matter_or_empty(handle_text(n, kTextField)), out); }},
        {"property", {"self", "key"}, {"One of its properties, or `None`."}, nullptr},
        {"title", {"self"}, {"Its title: its `title` property, or its first heading, or its file's name."},
         [](Vm& vm, const HostObj* n, Value& out) {
             return make_text(vm, note_title(handle_text(n, kPathField), handle_text(n, kTextField)), out);
         }},
        {"tags", {"self"}, {"Its tags, from its front matter and its text, as tavrik finds them."},
         [](Vm& vm, const HostObj* n, Value& out) {
             ValueList tags;
             for (std::string& tag : extract_tags(handle_text(n, kTextField))) tags.emplace_back(std::move(tag));
             return data_out(vm, PlainData(std::move(tags)), out);
         }},
        {"headings", {"self"}, {"Its headings: `#{ level, text, line }`, lines counted from 1."}, headings},
        {"links", {"self"},
         {"Its links: `#{ to, kind, line }`, `kind` being `note` (a wiki link,", "or a link to a note) or `url`."},
         links},
        {"tasks", {"self"}, {"Its tasks: `#{ text, done, line }`, for every `- [ ]` and `- [x]` line."}, tasks},
        {"words", {"self"}, {"How many words its body has."},
         [](Vm&, const HostObj* n, Value& out) {
             std::string_view text = handle_text(n, kTextField);
             out = Value::integer(word_count(text.substr(std::min(front_matter_span(text).end, text.size()))));
             return true;
         }},
    };
    return methods;
}

}  // namespace

Result<void> install_note_type(Module& root) {
    Result<TypeRef> note = register_object_type(root, ObjectType::Note);
    if (!note) return std::move(note).take_error();
    for (const NoteMethod& m : note_methods()) {
        NativeBody body;
        if (std::string_view(m.name) == "property") {
            body = [](Vm& vm, std::span<Value> args, Value& out) {
                const HostObj* self = arg_handle(vm, args, 0, ObjectType::Note);
                std::string_view key;
                if (!self || !vm.arg_string(args, 1, key)) return false;
                nlohmann::json properties = front_matter_or_empty(handle_text(self, kTextField));
                auto found = properties.find(std::string(key));
                if (found == properties.end()) {
                    out = Value::none();
                    return true;
                }
                Value inner;
                return json_out(vm, *found, inner) && make_some(vm, std::move(inner), out);
            };
        } else if (m.read) {
            body = [read = m.read](Vm& vm, std::span<Value> args, Value& out) {
                const HostObj* self = arg_handle(vm, args, 0, ObjectType::Note);
                return self && read(vm, self, out);
            };
        } else {
            body = not_built_body(std::string("Note::") + m.name);
        }
        if (auto r = note->method(method_fn(m.name, m.args, m.docs, std::move(body))); !r) return r;
    }
    return {};
}

}  // namespace tavrik::script::api

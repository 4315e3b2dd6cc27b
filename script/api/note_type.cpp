#include "script/api/note_type.h"

#include "core/markdown/properties.h"
#include "core/markdown/tags.h"
#include "script/api/api_support.h"
#include "script/object_types.h"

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

const std::vector<NoteMethod>& note_methods() {
    static const std::vector<NoteMethod> methods{
        {"path", {"self"}, {"Its path in the vault, like `Projects/Launch plan.md`."},
         [](Vm& vm, const HostObj* n, Value& out) { return field(vm, n, kPathField, out); }},
        {"text", {"self"}, {"All its text, front matter and all."},
         [](Vm& vm, const HostObj* n, Value& out) { return field(vm, n, kTextField, out); }},
        {"body", {"self"}, {"Its text after its front matter."},
         [](Vm& vm, const HostObj* n, Value& out) {
             std::string_view text = handle_text(n, kTextField);
             return make_text(vm, text.substr(std::min(front_matter_span(text).end, text.size())), out);
         }},
        {"properties", {"self"}, {"Its front matter read as YAML: an object, empty when it has none."}, nullptr},
        {"property", {"self", "key"}, {"One of its properties, or `None`."}, nullptr},
        {"title", {"self"}, {"Its title: its `title` property, or its first heading, or its file's name."}, nullptr},
        {"tags", {"self"}, {"Its tags, from its front matter and its text, as tavrik finds them."},
         [](Vm& vm, const HostObj* n, Value& out) {
             ValueList tags;
             for (std::string& tag : extract_tags(handle_text(n, kTextField))) tags.emplace_back(std::move(tag));
             return data_out(vm, PlainData(std::move(tags)), out);
         }},
        {"headings", {"self"}, {"Its headings: `#{ level, text, line }`, lines counted from 1."}, nullptr},
        {"links", {"self"},
         {"Its links: `#{ to, kind, line }`, `kind` being `note` (a wiki link,", "or a link to a note) or `url`."},
         nullptr},
        {"tasks", {"self"}, {"Its tasks: `#{ text, done, line }`, for every `- [ ]` and `- [x]` line."}, nullptr},
        {"words", {"self"}, {"How many words its body has."}, nullptr},
    };
    return methods;
}

}  // namespace

Result<void> install_note_type(Module& root) {
    Result<TypeRef> note = register_object_type(root, ObjectType::Note);
    if (!note) return std::move(note).take_error();
    for (const NoteMethod& m : note_methods()) {
        NativeBody body;
        if (m.read) {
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

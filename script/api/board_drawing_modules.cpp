#include "script/api/board_drawing_modules.h"

#include "script/api/api_support.h"
#include "script/api/ask_values.h"
#include "script/api/install_api.h"
#include "script/api/ui_modules.h"
#include "script/plain_data.h"
#include "script/runtime/host_requests.h"
#include "script/services/data_formats.h"

namespace tavrik::script::api {

namespace {

// Some of the first item of `list_key` whose "id" is `id`; None otherwise.
bool find_by_id(Vm& vm, AppAsk question, std::string_view list_key, std::string_view id, Value& out) {
    AskAnswer answer = ask_app(std::move(question));
    if (const auto* f = std::get_if<answer::Failed>(&answer)) return raise(vm, f->reason);
    out = Value::none();
    const auto* d = std::get_if<answer::Data>(&answer);
    const ValueMap* object = d ? d->value.as_map() : nullptr;
    if (!object) return true;
    auto items = object->find(list_key);
    const ValueList* list = items == object->end() ? nullptr : items->second.as_list();
    if (!list) return true;
    for (const PlainData& item : *list) {
        const ValueMap* fields = item.as_map();
        if (!fields) continue;
        auto found = fields->find("id");
        if (found == fields->end() || !found->second.as_text() || *found->second.as_text() != id) continue;
        return optional_data(vm, item, out);
    }
    return true;
}

template <typename Work>
NativeFunction path_fn(const char* name, int arity, Work work) {
    return module_fn(name, arity, [work](Vm& vm, std::span<Value> args, Value& out) {
        std::string_view path;
        if (!vm.arg_string(args, 0, path)) return false;
        return work(vm, std::string(path), args, out);
    });
}

NativeFunction connect_fn() {
    return path_fn("connect", 4, [](Vm& vm, std::string board, std::span<Value> args, Value& out) {
        std::string_view from, to;
        if (!vm.arg_string(args, 1, from) || !vm.arg_string(args, 2, to)) return false;
        Result<PlainData> options = value_to_data(vm, args[3]);
        if (!options) return raise(vm, options.error());
        ValueMap arrow;
        if (const ValueMap* given = options->as_map()) arrow = *given;
        arrow.insert_or_assign("fromNode", PlainData(std::string(from)));
        arrow.insert_or_assign("toNode", PlainData(std::string(to)));
        Result<std::string> json = data_json_text(PlainData(std::move(arrow)));
        if (!json) return raise(vm, json.error());
        return ask_added_id(vm, ask::ChangeBoard{board, board_change::Connect{std::move(*json)}}, out);
    });
}

// The elements of a drawing's content, when it has a list of them.
std::size_t element_count(const PlainData& content) {
    const ValueMap* object = content.as_map();
    if (!object) return 0;
    auto elements = object->find("elements");
    const ValueList* list = elements == object->end() ? nullptr : elements->second.as_list();
    return list ? list->size() : 0;
}

}  // namespace

Result<std::string> value_to_json_text(const Vm& vm, const Value& value) {
    Result<PlainData> data = value_to_data(vm, value);
    if (!data) return std::move(data).take_error();
    return data_json_text(*data);
}

Result<std::vector<std::string>> id_list_argument(const Vm& vm, const Value& value, std::string_view function) {
    const Error refused = make_error(std::string(function) + " takes an id, or a list of ids");
    Result<PlainData> data = value_to_data(vm, value);
    if (!data) return refused;
    if (const std::string* one = data->as_text()) return std::vector<std::string>{*one};
    const ValueList* list = data->as_list();
    if (!list) return refused;
    std::optional<std::vector<std::string>> ids = collect_texts(*list);
    if (!ids) return refused;
    return std::move(*ids);
}

Result<void> update_board_item(const Vm& vm, std::string_view board, std::string_view id, const Value& changes) {
    Result<std::string> json = value_to_json_text(vm, changes);
    if (!json) return std::move(json).take_error();
    AskAnswer answer = ask_app(ask::ChangeBoard{std::string(board), board_change::UpdateItem{std::string(id), std::move(*json)}});
    if (const auto* f = std::get_if<answer::Failed>(&answer)) return make_error(f->reason);
    return {};
}

bool ask_board_update(Vm& vm, std::string_view path, std::string_view id, const Value& changes) {
    return raise_if(vm, update_board_item(vm, path, id, changes));
}

bool update_drawing_element(Vm& vm, std::string_view drawing, std::string_view id, const Value& changes) {
    Result<std::string> json = value_to_json_text(vm, changes);
    if (!json) return raise(vm, json.error());
    return ask_app_unit(vm,
                        ask::ChangeDrawing{std::string(drawing), drawing_change::UpdateElement{std::string(id), std::move(*json)}});
}

Result<void> install_boards_module(Module& m, const PermissionSet& held) {
    if (held.contains(Permission::Ui)) {
        if (auto r = install_board_card(m); !r) return r;
    }
    if (held.contains(Permission::NotesRead)) {
        Result<void> r = add_functions(
            m, {path_fn("read", 1, [](Vm& vm, std::string path, std::span<Value>, Value& out) {
                    return optional_ask(vm, ask::ReadBoard{path}, out);
                }),
                path_fn("get", 2, [](Vm& vm, std::string path, std::span<Value> args, Value& out) {
                    std::string_view id;
                    if (!vm.arg_string(args, 1, id)) return false;
                    return find_by_id(vm, ask::ReadBoard{path}, "nodes", id, out);
                }),
                module_fn("current", 0, [](Vm& vm, std::span<Value>, Value& out) {
                    return optional_ask(vm, ask::CurrentBoard{}, out);
                }),
                path_fn("open", 1, [](Vm& vm, std::string path, std::span<Value>, Value& out) {
                    return unit_ask(vm, ask::ShowBoard{path}, out);
                })});
        if (!r) return r;
    }
    if (!held.contains(Permission::NotesWrite)) return {};
    return add_functions(
        m, {path_fn("write", 2, [](Vm& vm, std::string path, std::span<Value> args, Value& out) {
                Result<std::string> json = value_to_json_text(vm, args[1]);
                if (!json) return raise(vm, json.error());
                return unit_ask(vm, ask::WriteBoard{path, std::move(*json)}, out);
            }),
            path_fn("add", 2, [](Vm& vm, std::string path, std::span<Value> args, Value& out) {
                Result<std::string> json = value_to_json_text(vm, args[1]);
                if (!json) return raise(vm, json.error());
                return ask_added_id(vm, ask::ChangeBoard{path, board_change::AddCard{std::move(*json)}}, out);
            }),
            path_fn("update", 3, [](Vm& vm, std::string path, std::span<Value> args, Value& out) {
                std::string_view id;
                if (!vm.arg_string(args, 1, id)) return false;
                return ask_board_update(vm, path, id, args[2]) && nothing(out);
            }),
            path_fn("remove", 2, [](Vm& vm, std::string path, std::span<Value> args, Value& out) {
                Result<std::vector<std::string>> ids = id_list_argument(vm, args[1], "boards::remove");
                if (!ids) return raise(vm, ids.error());
                return unit_ask(vm, ask::ChangeBoard{path, board_change::RemoveItems{std::move(*ids)}}, out);
            }),
            connect_fn()});
}

Result<void> install_drawings_module(Module& m, const PermissionSet& held) {
    if (held.contains(Permission::NotesRead)) {
        Result<void> r = add_functions(
            m, {path_fn("read", 1, [](Vm& vm, std::string path, std::span<Value>, Value& out) {
                    return optional_ask(vm, ask::ReadDrawing{path}, out);
                }),
                path_fn("get", 2, [](Vm& vm, std::string path, std::span<Value> args, Value& out) {
                    std::string_view id;
                    if (!vm.arg_string(args, 1, id)) return false;
                    return find_by_id(vm, ask::ReadDrawing{path}, "elements", id, out);
                }),
                module_fn("current", 0, [](Vm& vm, std::span<Value>, Value& out) {
                    return optional_ask(vm, ask::CurrentDrawing{}, out);
                }),
                path_fn("open", 1, [](Vm& vm, std::string path, std::span<Value>, Value& out) {
                    return unit_ask(vm, ask::ShowDrawing{path}, out);
                }),
                path_fn("pick", 2, [](Vm& vm, std::string path, std::span<Value> args, Value& out) {
                    Result<std::vector<std::string>> ids = id_list_argument(vm, args[1], "drawings::pick");
                    if (!ids) return raise(vm, ids.error());
                    return unit_ask(vm, ask::PickDrawing{path, std::move(*ids)}, out);
                })});
        if (!r) return r;
    }
    if (!held.contains(Permission::NotesWrite)) return {};
    return add_functions(
        m, {path_fn("write", 2, [](Vm& vm, std::string path, std::span<Value> args, Value& out) {
                Result<PlainData> content = value_to_data(vm, args[1]);
                if (!content) return raise(vm, content.error());
                if (element_count(*content) > kMaxWrittenDrawingElements)
                    return raise(vm, "a drawing a script writes holds at most " +
                                         std::to_string(kMaxWrittenDrawingElements) + " elements");
                Result<std::string> json = data_json_text(*content);
                if (!json) return raise(vm, json.error());
                return unit_ask(vm, ask::WriteDrawing{path, std::move(*json)}, out);
            }),
            path_fn("add", 2, [](Vm& vm, std::string path, std::span<Value> args, Value& out) {
                Result<std::string> json = value_to_json_text(vm, args[1]);
                if (!json) return raise(vm, json.error());
                AskAnswer answer = ask_app(ask::ChangeDrawing{path, drawing_change::AddElements{std::move(*json)}});
                if (const auto* f = std::get_if<answer::Failed>(&answer)) return raise(vm, f->reason);
                if (const auto* d = std::get_if<answer::Data>(&answer)) return data_out(vm, d->value, out);
                return nothing(out);
            }),
            path_fn("update", 3, [](Vm& vm, std::string path, std::span<Value> args, Value& out) {
                std::string_view id;
                if (!vm.arg_string(args, 1, id)) return false;
                return update_drawing_element(vm, path, id, args[2]) && nothing(out);
            }),
            path_fn("remove", 2, [](Vm& vm, std::string path, std::span<Value> args, Value& out) {
                Result<std::vector<std::string>> ids = id_list_argument(vm, args[1], "drawings::remove");
                if (!ids) return raise(vm, ids.error());
                return unit_ask(vm, ask::ChangeDrawing{path, drawing_change::RemoveElements{std::move(*ids)}}, out);
            })});
}

}  // namespace tavrik::script::api

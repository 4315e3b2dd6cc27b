#pragma once
// `tavrik::boards` and `tavrik::drawings`: reading boards and drawings the application holds
// and changing them through it. Changes travel as compact JSON text; the application reads
// them, changes the open tab with an undo step or the file, and answers.

#include <string>
#include <string_view>
#include <vector>

#include "plugin/manifest/permission.h"
#include "script/module.h"
#include "script/vm.h"
#include "shared/result.h"

namespace tavrik::script::api {

// The most elements a drawing a script writes holds.
inline constexpr std::size_t kMaxWrittenDrawingElements = 20'000;

// A script value as compact JSON text: keys in byte order, a float that isn't finite as null.
Result<std::string> value_to_json_text(const Vm& vm, const Value& value);
// An id, or a list of ids; anything else is "{function} takes an id, or a list of ids".
Result<std::vector<std::string>> id_list_argument(const Vm& vm, const Value& value, std::string_view function);
// Sends a card's changes as compact JSON; the conversion's or the board's refusal as the error.
Result<void> update_board_item(const Vm& vm, std::string_view board, std::string_view id, const Value& changes);
// update_board_item with its refusal raised as the call's error.
bool ask_board_update(Vm& vm, std::string_view path, std::string_view id, const Value& changes);
// Changes the fields of one element of a drawing.
bool update_drawing_element(Vm& vm, std::string_view drawing, std::string_view id, const Value& changes);

Result<void> install_boards_module(Module& module, const PermissionSet& permissions);
Result<void> install_drawings_module(Module& module, const PermissionSet& permissions);

}  // namespace tavrik::script::api

#pragma once
// What the user picks through the system's dialogs: files::pick asks for a file or folder,
// which joins the script's picked list; list_picked, read_picked and read_picked_bytes read
// inside a pick and never out of it; files::save asks where the application writes data.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/value/value.h"
#include "script/module.h"
#include "shared/result.h"

namespace tavrik::script::api {

// The extensions of a `filters` list: texts with their leading dots gone; the rest left out.
std::vector<std::string> filter_extensions(const ValueList& list);

// Every file inside the picked path (itself as "" when it is a file), relative with "/",
// links left out, at most 20,000, in byte order.
std::vector<std::string> list_picked_paths(const std::filesystem::path& picked);

// The bytes at `path` inside the pick (the pick itself for ""), none when nothing is there;
// a path leading out of the pick, through a link or "..", is refused.
Result<std::optional<std::string>> read_picked_file(const std::filesystem::path& picked, std::string_view path);

// pick, list_picked, read_picked, read_picked_bytes.
std::vector<NativeFunction> picker_functions();
NativeFunction save_function();

}  // namespace tavrik::script::api

// A package from a stranger: the check never crashes, and a package it accepts holds only
// files its list names, at safe paths, and a manifest whose id its list names.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "plugin/package/package_check.h"
#include "plugin/reach/reach_rules.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    auto checked = tavrik::check_package(bytes, {});
    if (const auto* package = std::get_if<tavrik::CheckedPackage>(&checked)) {
        for (const tavrik::PackedFile& file : package->files)
            if (!tavrik::is_path_inside_folder(file.path) || tavrik::is_native_code(file.path)) __builtin_trap();
        if (package->manifest.id.empty()) __builtin_trap();
    } else if (std::get<std::vector<std::string>>(checked).empty()) {
        __builtin_trap();
    }
    return 0;
}

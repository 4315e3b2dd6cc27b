#pragma once
// The kinds of surface a script makes: the host's list of surfaces and the requests that add
// or remove one both carry this type, never a bare number.

#include <cstdint>

namespace tavrik::script {

enum class PluginSurfaceKind : std::uint8_t { Tab, Panel, Section };
// The script side's name for it.
using SurfaceKind = PluginSurfaceKind;

}  // namespace tavrik::script

// Most of this library's files draw, or include headers written in Dear ImGui's types: the
// widget kit's precompiled header, plus the standard headers its records hold. Most include the
// App record too, whose headers take a file seconds to parse: every unity batch holds one that
// does, so a change to them rebuilds the whole library either way.
#pragma once

#include "ui.h"

#include <condition_variable>
#include <filesystem>

#include "app/process/record/app.h"

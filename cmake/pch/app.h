// Most of this library's files draw, or include headers written in Dear ImGui's types: the
// widget kit's precompiled header, plus the standard headers its records hold.
#pragma once

#include "ui.h"

#include <condition_variable>
#include <filesystem>

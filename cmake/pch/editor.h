// Most of the editor's files draw, or include headers written in Dear ImGui's types: the
// widget kit's precompiled header.
#pragma once

#include "ui.h"

#pragma once
// The passes that run when a body holds ":::": column blocks are parsed column by column and
// the rest of the body again with each block as a separator; alignment containers are paired.

#include <cstddef>
#include <string>
#include <string_view>

#include "core/markdown/parse_state.h"
#include "core/markdown/reference_label.h"

namespace tavrik {

void run_column_pass(ParseState& state, std::size_t body_start);
void run_alignment_pass(ParseState& state, std::size_t body_start);

}  // namespace tavrik

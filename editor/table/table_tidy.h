#pragma once
// Brings the table that in-cell typing left half-aligned back into its tidy form, joined with
// the user's last undo step. The editor runs it when the user pauses, clicks or leaves, and
// saving runs it before the note's text is written.

#include "editor/table/table_model.h"

namespace tavrik {

void tidy_pending_table(TableContext& ctx);

}  // namespace tavrik

#pragma once
// The undo history's JSON form, kept beside the vault's state between sessions:
//   {"redo": [step...], "undo": [step...]}
//   step: {"after": [sel...], "before": [sel...], "kind": "insert"|"delete"|"other",
//          "txns": [{"changes": [change...], "inverse": [change...]}...]}
//   change: [from, to, text]; sel: [anchor, head]
// The writer is Document::undo_to_json.

#include <nlohmann/json_fwd.hpp>

namespace tavrik {

class Document;

// Replaces the Document's undo and redo stacks by the history in `value`. A value that does
// not read in full, or whose positions do not fit the text at each step, leaves the history
// as it was. The text, the selections and join_next_edit are never touched.
void restore_undo(Document& doc, const nlohmann::json& value);

}  // namespace tavrik

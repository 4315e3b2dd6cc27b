#include "editor/code/code_highlighter.h"

namespace tavrik {

// The grammars are not built in yet: every built-in language gets no spans.
std::unique_ptr<GrammarEngine> make_tree_sitter_engine() { return nullptr; }

}  // namespace tavrik

#include "editor/code/code_highlighter.h"
#include "editor/code/tree_sitter_grammars.h"

namespace tavrik {

namespace {

class TreeSitterEngine : public GrammarEngine {
public:
    std::optional<std::vector<RawSpan>> highlight(Language language, std::string_view text) override {
        return highlight_with_grammar(highlighter_, configs_, language, text);
    }

private:
    TsHighlighter highlighter_;
    HighlightConfigTable configs_;
};

}  // namespace

std::unique_ptr<GrammarEngine> make_tree_sitter_engine() { return std::make_unique<TreeSitterEngine>(); }

}  // namespace tavrik

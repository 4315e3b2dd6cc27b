#pragma once
// The sample dashboard a demo view shows: a New note button, the counts of notes, tags and
// notes opened lately, the notes opened lately as rows that open them, and the vault's tags.
// What the user asks for is appended to the view context's actions. Also the two small pieces
// the demo content registers: its inline mention syntax and its status choices.

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/markdown/syntax.h"
#include "ui/kit/basics/kit_context.h"

namespace tavrik {

struct AreaViewContext;

void show_dashboard(const KitContext& kit, AreaViewContext& ctx);

// An inline syntax between an opening and a closing text, bold in the accent colour on the
// theme colour `look`.
std::shared_ptr<const SyntaxRule> demo_syntax_rule(std::string_view id, std::string_view open, std::string_view close,
                                                   std::string_view look);

}  // namespace tavrik

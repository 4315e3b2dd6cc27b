#pragma once
// Drawing the vault-wide rewrite dialog through the dialog host, once per frame.

#include "app/notes/rewrite/replace_all.h"
#include "ui/kit/gui/id.h"
#include "ui/kit/basics/kit_context.h"

namespace tavrik {

struct App;

// The id the dialog's widgets keep their state under.
Id rewrite_dialog_id();

// Does nothing while the dialog is closed. Recomputes the list when the input changed, draws
// the dialog and acts on its answer: Cancel or a dismissal closes it, the enabled main action
// runs the rewrite and closes it, a disabled one does nothing.
void rename_tag_or_replace_all(App& app, const KitContext& kit, double now);

void replace_all_body(const App& app, const KitContext& kit, ReplaceAllDialog& dialog);
void matches_list(const KitContext& kit, const ReplaceAllDialog& dialog);

}  // namespace tavrik

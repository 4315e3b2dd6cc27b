#pragma once
// `tavrik::Note`: one note's vault path and whole text as read, and the eleven methods that
// read parts of it. A Note never changes and never writes to the vault.

#include "script/module.h"
#include "shared/result.h"

namespace tavrik::script::api {

// Registers the type and its methods, in order, into the root module.
Result<void> install_note_type(Module& root);

}  // namespace tavrik::script::api

#pragma once
// An edit of an open note made elsewhere, as a live remote page hands it over: positions are in
// the note's current text. Document::apply_remote_edits takes a batch of them.

#include <string>

#include "shared/units.h"

namespace tavrik {

struct RemoteEdit {
    CharIdx from;
    CharIdx to;  // exclusive
    std::string text;
};

}  // namespace tavrik

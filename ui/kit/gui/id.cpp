#include "ui/kit/gui/id.h"

#include <imgui_internal.h>

namespace tavrik {

Id make_id(std::string_view text) { return ImHashStr(text.data(), text.size(), 0); }

Id id_with(Id parent, std::string_view word) { return ImHashStr(word.data(), word.size(), parent); }

Id id_with(Id parent, std::uint64_t index) { return ImHashData(&index, sizeof index, parent); }

}  // namespace tavrik

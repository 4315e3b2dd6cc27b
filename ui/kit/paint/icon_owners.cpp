#include "ui/kit/paint/icon_owners.h"

#include <map>
#include <mutex>

namespace tavrik {
namespace {

struct OwnerTable {
    std::mutex mutex;
    std::map<std::string, std::string, std::less<>> names;
};

OwnerTable& icon_owner_table() {
    static auto* table = new OwnerTable;  // lives until the process ends
    return *table;
}

}  // namespace

void note_icon_owner(std::string_view plugin_id, std::string_view plugin_name) {
    OwnerTable& t = icon_owner_table();
    std::lock_guard lock(t.mutex);
    t.names.insert_or_assign(std::string(plugin_id), std::string(plugin_name));
}

std::optional<std::string> icon_owner_name(std::string_view icon_name) {
    OwnerTable& t = icon_owner_table();
    std::lock_guard lock(t.mutex);
    for (std::size_t dot = icon_name.rfind('.'); dot != std::string_view::npos && dot > 0;
         dot = icon_name.rfind('.', dot - 1)) {
        if (auto it = t.names.find(icon_name.substr(0, dot)); it != t.names.end()) return it->second;
    }
    return std::nullopt;
}

}  // namespace tavrik

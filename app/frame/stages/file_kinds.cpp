#include "app/frame/stages/file_kinds.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "plugin/manifest/file_kind.h"

namespace tavrik {

std::vector<OpenerGroup> file_kind_class(const std::vector<KindGroup>& plugin_openers) {
    std::vector<OpenerGroup> out;
    for (FileKind kind : {FileKind::Code, FileKind::Shell, FileKind::Data, FileKind::Text})
        out.push_back(OpenerGroup{std::string(file_kind_label(kind)), kind_group_label(kind), {}});
    for (const KindGroup& group : plugin_openers) {
        auto found = std::find_if(out.begin(), out.end(), [&](const OpenerGroup& g) { return g.key == group.key; });
        if (found == out.end()) {
            out.push_back(OpenerGroup{group.key, group.label, {}});
            found = std::prev(out.end());
        }
        for (const KindChoice& choice : group.items) found->options.push_back({choice.title, choice.plugin_id});
    }
    return out;
}

std::vector<OpenerGroup> file_kind_class(const App& app) { return file_kind_class(open_with_groups(app)); }

}  // namespace tavrik

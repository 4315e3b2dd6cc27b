#include "ui/pages/settings_pages/licences.h"

#include <algorithm>
#include <map>

#include "shared/ascii_upper.h"
#include "ui/kit/text_pieces/list_matchers.h"

namespace tavrik {

std::vector<ComponentLicenceFile> licence_sections(const OpenSourceComponent& component,
                                                   std::string_view display_licence) {
    std::vector<std::string> ids;
    for (std::string_view id : licence_ids(display_licence)) ids.push_back(ascii_uppercase(id));
    const std::vector<std::string_view> words(ids.begin(), ids.end());
    std::vector<ComponentLicenceFile> matching;
    for (const ComponentLicenceFile& file : component.licence_files) {
        if (is_licence_file(file.file_name, words)) matching.push_back(file);
    }
    if (matching.empty()) matching.assign(component.licence_files.begin(), component.licence_files.end());
    return matching;
}

const std::vector<std::string>& display_licences() {
    static const std::vector<std::string> labels = [] {
        std::vector<std::string> out;
        for (const OpenSourceComponent& c : open_source_components()) out.push_back(licence_display(c.licence));
        return out;
    }();
    return labels;
}

std::vector<std::pair<std::string, std::size_t>> licence_tally(std::span<const OpenSourceComponent> components) {
    std::map<std::string, std::size_t> counts;
    for (const OpenSourceComponent& c : components) ++counts[licence_display(c.licence)];
    std::vector<std::pair<std::string, std::size_t>> out(counts.begin(), counts.end());
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    return out;
}

}  // namespace tavrik

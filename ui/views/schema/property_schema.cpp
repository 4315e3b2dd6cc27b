#include "ui/views/schema/property_schema.h"

#include <algorithm>

namespace tavrik {

void schema_upsert(PropertySchema& schema, std::string_view source, PropertySpec spec) {
    ++schema.generation;
    for (std::size_t i = 0; i < schema.specs.size(); ++i) {
        if (!same_spec_name(schema.specs[i].name, spec.name)) continue;
        schema.specs[i] = std::move(spec);
        if (i < schema.sources.size()) schema.sources[i] = std::string(source);
        return;
    }
    schema.specs.push_back(std::move(spec));
    schema.sources.emplace_back(source);
}

std::vector<SchemaGroup> schema_groups(const PropertySchema& schema) {
    std::vector<SchemaGroup> groups;
    const std::size_t n = std::min(schema.specs.size(), schema.sources.size());
    for (std::size_t i = 0; i < n; ++i) {
        auto group = std::find_if(groups.begin(), groups.end(),
                                  [&](const SchemaGroup& g) { return g.source == schema.sources[i]; });
        if (group == groups.end()) {
            groups.push_back({schema.sources[i], {}});
            group = groups.end() - 1;
        }
        group->specs.push_back(schema.specs[i]);
    }
    return groups;
}

}  // namespace tavrik

#pragma once
// Property specs declared by parts of the system other than the settings (the sample content,
// plugins), each with the name of who declared it. `generation` grows with every change so
// that readers can tell the schema moved.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ui/views/property_types/property_spec.h"

namespace tavrik {

struct PropertySchema {
    std::vector<PropertySpec> specs;
    std::vector<std::string> sources;  // one per spec, at the same index
    std::uint64_t generation = 0;
};

// Replaces the property spec of the same name (A-Z folded) and its source, else appends both.
void schema_upsert(PropertySchema& schema, std::string_view source, PropertySpec spec);

struct SchemaGroup {
    std::string source;
    std::vector<PropertySpec> specs;
    friend bool operator==(const SchemaGroup&, const SchemaGroup&) = default;
};
// The specs grouped by their exact source, groups in order of first appearance.
std::vector<SchemaGroup> schema_groups(const PropertySchema& schema);

}  // namespace tavrik

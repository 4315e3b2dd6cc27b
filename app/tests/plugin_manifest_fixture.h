#pragma once
// A checked plugin manifest as tests install it: the id, "Plugin {id}", version 1.0.0, main.rn
// and the permissions given.

#include <initializer_list>
#include <string>

#include "plugin/manifest/plugin_manifest.h"
#include "shared/semver.h"

namespace tavrik {

inline PluginManifest test_plugin_manifest(const std::string& id, std::initializer_list<Permission> permissions) {
    PluginManifest m;
    m.id = id;
    m.name = "Plugin " + id;
    m.version = *parse_version("1.0.0");
    m.main = "main.rn";
    for (Permission p : permissions) m.permissions.insert(p);
    return m;
}

}  // namespace tavrik

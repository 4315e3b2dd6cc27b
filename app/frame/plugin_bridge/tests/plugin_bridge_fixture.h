#pragma once
// The plugin bridge in a headless App: real script threads for a plugin's start, and scripts
// stood in for by their channels where the test decides what a script asks and when.

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "app/plugins/host_requests.h"
#include "app/plugins/plugin_table.h"
#include "app/tests/app_fixture.h"
#include "app/tests/plugin_manifest_fixture.h"
#include "app/tests/stood_in_script.h"
#include "script/services/data_formats.h"

namespace tavrik {

using FakeScript = StoodInScript;

struct PluginBridgeTest : AppFixture {
    void SetUp() override {
        AppFixture::SetUp();
        build();
        settle();
    }

    // Installs the plugin with everything it asks for granted.
    void install(const PluginManifest& manifest) {
        PluginTable& table = plugin_table(*app);
        InstalledPlugin installed;
        installed.path = homes.root / "plugins" / manifest.id;
        installed.loaded = manifest;
        table.installed_plugins.push_back(std::move(installed));
        grant_plugin(table.grants, manifest);
    }

    FakeScript run_fake(const std::string& id) { return stand_in_script(plugin_table(*app), id); }

    script::AskAnswer ask_once(const std::string& plugin, FakeScript& script, script::AppAsk question) {
        EXPECT_TRUE(handle_host_request(*app, plugin, script::req::Ask{std::move(question), 7}, 1.0));
        std::vector<script::SerialAnswer> got = script.take_answers();
        EXPECT_EQ(got.size(), 1u);
        if (got.empty()) return script::answer::Failed{"no answer"};
        EXPECT_EQ(got[0].first, 7u);
        return got[0].second;
    }
};

inline std::string shown(const PlainData& data) {
    Result<std::string> text = script::data_json_text(data);
    return text ? *text : "(not data)";
}

inline std::string failure_of(const script::AskAnswer& answer) {
    const auto* failed = std::get_if<script::answer::Failed>(&answer);
    return failed ? failed->reason : std::string();
}

}  // namespace tavrik

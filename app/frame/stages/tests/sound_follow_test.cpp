// The sound stage: what the sound thread reports reaches the plugin that started the sound.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/frame/stages/sound_follow.h"
#include "app/plugins/plugin_pump.h"
#include "app/plugins/plugin_table.h"
#include "app/tests/app_fixture.h"
#include "plugin/events/event_hub.h"

namespace tavrik {
namespace {

struct SoundFollowTest : AppFixture {
    void SetUp() override {
        AppFixture::SetUp();
        build();
        app->sound.emplace();
    }
    void queue(SoundEvent event) {
        std::lock_guard hold(app->sound->events->lock);
        app->sound->events->list.push_back(std::move(event));
    }
    void listen(const std::string& plugin, const std::string& pattern) {
        PermissionSet held;
        held.insert(Permission::Sound);
        ASSERT_TRUE(subscribe_event(plugin_table(*app).events, plugin, pattern, held));
    }
    std::vector<PluginEvent> heard(const std::string& plugin) {
        auto& inboxes = plugin_table(*app).events.inboxes;
        auto inbox = inboxes.find(plugin);
        if (inbox == inboxes.end()) return {};
        return {inbox->second.events.begin(), inbox->second.events.end()};
    }
};

TEST_F(SoundFollowTest, EachEventGoesOnlyToThePluginThatStartedTheSound) {
    listen("a.tones", "sound.*");
    listen("a.other", "sound.*");
    listen("a.ends", "sound.ended");
    app->sound->voices.push_back({"a.tones", nullptr, 7, nullptr});
    app->sound->voices.push_back({"a.tones", nullptr, 8, nullptr});
    queue({SoundEvent::Kind::Wants, "a.tones", 8, 120});
    queue({SoundEvent::Kind::Ended, "a.tones", 7, 0});
    queue({SoundEvent::Kind::Wants, "a.ends", 3, 50});  // it hears only ends
    queue({SoundEvent::Kind::Ended, "a.ends", 3, 0});
    queue({SoundEvent::Kind::Ended, "../bad", 4, 0});  // no plugin has such an id
    follow_sound(*app);

    const std::vector<PluginEvent> tones = heard("a.tones");
    ASSERT_EQ(tones.size(), 2u);
    EXPECT_EQ(event_name(tones[0]), "sound.wants");
    EXPECT_EQ(event_name(tones[1]), "sound.ended");
    const script::ScriptEvent wants = script_event_of(tones[0], std::nullopt);
    EXPECT_EQ(wants.id, "8");
    EXPECT_EQ(wants.ms, 120u);
    EXPECT_EQ(script_event_of(tones[1], std::nullopt).id, "7");

    const std::vector<PluginEvent> ends = heard("a.ends");
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(event_name(ends[0]), "sound.ended");
    EXPECT_TRUE(heard("a.other").empty()) << "another plugin's sounds are none of its business";
    EXPECT_FALSE(plugin_table(*app).events.inboxes.contains("../bad"));

    ASSERT_EQ(app->sound->voices.size(), 1u) << "the ended sound leaves the list of voices";
    EXPECT_EQ(app->sound->voices[0].sound, 8u);
    follow_sound(*app);
    EXPECT_EQ(heard("a.tones").size(), 2u) << "an event is handed on once";
}

TEST_F(SoundFollowTest, APluginThatDoesNotListenHearsNothing) {
    queue({SoundEvent::Kind::Ended, "a.quiet", 1, 0});
    follow_sound(*app);
    EXPECT_TRUE(heard("a.quiet").empty());
    EXPECT_TRUE(app->sound->events->list.empty());
}

}  // namespace
}  // namespace tavrik

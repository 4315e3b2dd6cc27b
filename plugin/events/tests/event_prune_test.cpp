// Taking back the subscriptions a plugin's permissions no longer cover.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "plugin/events/event_hub.h"

namespace tavrik {
namespace {

PermissionSet holding(std::initializer_list<Permission> permissions) {
    PermissionSet set;
    for (Permission p : permissions) set.insert(p);
    return set;
}

TEST(EventPrune, APatternGoesWholeWhenAnyEventItCoversIsNoLongerHeld) {
    const std::vector<std::string> subscribed = {"note.*", "note.saved", "app.*", "app.ready", "key.down",
                                                 "key.*", "theme.changed", "sound.ended", "hidden.changed"};
    struct Case {
        const char* what;
        PermissionSet held;
        std::set<std::string> kept;
        std::vector<std::string> dropped;
    };
    const std::vector<Case> cases = {
        {"everything held", holding({Permission::NotesRead, Permission::Keys, Permission::Sound}),
         {subscribed.begin(), subscribed.end()}, {}},
        // app.* covers app.second_instance, which needs notes.read; app.ready needs nothing.
        {"notes.read taken", holding({Permission::Keys, Permission::Sound}),
         {"app.ready", "key.*", "key.down", "sound.ended", "theme.changed"},
         {"app.*", "hidden.changed", "note.*", "note.saved"}},
        {"nothing held", {}, {"app.ready", "theme.changed"},
         {"app.*", "hidden.changed", "key.*", "key.down", "note.*", "note.saved", "sound.ended"}},
    };
    for (const Case& c : cases) {
        EventHub hub;
        const PermissionSet all = holding({Permission::NotesRead, Permission::Keys, Permission::Sound});
        for (const std::string& pattern : subscribed) ASSERT_TRUE(subscribe_event(hub, "a.b", pattern, all)) << pattern;
        ASSERT_TRUE(subscribe_event(hub, "z.other", "note.*", all));
        hub.inboxes["a.b"].events.push_back(PluginEvent{PluginEventKind::NoteSaved});

        EXPECT_EQ(prune_subscriptions(hub, "a.b", c.held), c.dropped) << c.what;
        EXPECT_EQ(hub.inboxes["a.b"].patterns, c.kept) << c.what;
        EXPECT_EQ(hub.inboxes["a.b"].events.size(), 1u) << c.what << ": queued events stay";
        EXPECT_EQ(hub.inboxes["z.other"].patterns, std::set<std::string>{"note.*"}) << c.what << ": only its own";
    }
    EventHub empty;
    EXPECT_TRUE(prune_subscriptions(empty, "nobody", {}).empty());
    EXPECT_TRUE(empty.inboxes.empty()) << "no inbox is made for a plugin that had none";
}

}  // namespace
}  // namespace tavrik

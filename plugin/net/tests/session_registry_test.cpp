#include "plugin/net/session_registry.h"

#include <thread>

#include <gtest/gtest.h>

using namespace tavrik;

TEST(SessionRegistry, SiteUsesCountPerPluginAndSite) {
    SiteRegistry r;
    EXPECT_FALSE(r.site_use("a.b", "x.com"));
    r.record_site_use("a.b", "x.com", 10, false);
    r.record_site_use("a.b", "x.com", 20, false);
    r.record_site_use("a.b", "x.com", 30, true);
    EXPECT_EQ(r.site_use("a.b", "x.com"), (SiteUse{3, 30, true}));
    r.record_site_use("a.b", "x.com", 40, false);
    EXPECT_EQ(r.site_use("a.b", "x.com"), (SiteUse{4, 40, false}));
    r.record_site_use("c.d", "x.com", 50, false);
    r.forget_site_uses("a.b");
    EXPECT_FALSE(r.site_use("a.b", "x.com"));
    EXPECT_EQ(r.site_use("c.d", "x.com"), (SiteUse{1, 50, false}));
}

TEST(SessionRegistry, TenSocketsAPluginUntilTheirThreadsPruneThem) {
    SocketRegistry r;
    std::vector<std::uint64_t> ids;
    for (int i = 0; i < 10; ++i) ids.push_back(r.register_socket("a.b", "run:x", "/run/x", 1)->id);
    r.close_plugin_sockets("a.b");
    EXPECT_EQ(r.register_socket("a.b", "run:x", "/run/x", 2).error(), "it has 10 sockets open already");
    auto listed = r.sockets_open_by("a.b");
    ASSERT_EQ(listed.size(), 10u);
    EXPECT_TRUE(listed[0].hang_up->load());
    auto other = r.register_socket("c.d", "own:y", "/p/y", 3);
    ASSERT_TRUE(other.ok());
    EXPECT_EQ(other->id, 11u);

    r.remove_socket_entry(ids[3]);
    auto again = r.register_socket("a.b", "run:x", "/run/x", 4);
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(again->id, 12u);  // numbers are not reused
    listed = r.sockets_open_by("a.b");
    ASSERT_EQ(listed.size(), 10u);
    EXPECT_EQ(listed[2].id, ids[2]);
    EXPECT_EQ(listed[3].id, ids[4]);
    EXPECT_EQ(listed.back().id, 12u);
    EXPECT_FALSE(listed.back().hang_up->load());

    r.update_socket_entry(again->id, 5, 0);
    r.update_socket_entry(again->id, 0, 7);
    r.update_socket_entry(999, 1, 1);
    r.mark_socket_closed(again->id);
    EXPECT_TRUE(again->hang_up->load());
    listed = r.sockets_open_by("a.b");
    EXPECT_EQ(listed.back().sent, 5u);
    EXPECT_EQ(listed.back().received, 7u);
    EXPECT_TRUE(r.sockets_open_by("nobody").empty());
}

TEST(SessionRegistry, SharedByEightThreads) {
    SiteRegistry sites;
    SocketRegistry sockets;
    std::vector<std::thread> threads;
    std::atomic<int> refused{0};
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            std::string plugin = "p.n" + std::to_string(t % 2);
            for (int i = 0; i < 1000; ++i) {
                sites.record_site_use(plugin, "x.com", static_cast<std::uint64_t>(i), i % 2 == 0);
                auto s = sockets.register_socket(plugin, "run:x", "/x", 0);
                if (!s) {
                    ++refused;
                    continue;
                }
                sockets.update_socket_entry(s->id, 1, 1);
                (void)sockets.sockets_open_by(plugin);
                sockets.remove_socket_entry(s->id);
            }
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(sites.site_use("p.n0", "x.com")->uses + sites.site_use("p.n1", "x.com")->uses, 8000u);
    EXPECT_TRUE(sockets.sockets_open_by("p.n0").empty());
    EXPECT_TRUE(sockets.sockets_open_by("p.n1").empty());
    EXPECT_EQ(refused.load(), 0);  // four threads a plugin never hold more than four at once
    auto next = sockets.register_socket("p.n0", "run:x", "/x", 0);
    EXPECT_EQ(next->id, 8001u);
}

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <thread>
#include <vector>

#include "ui/shell/notices/notice_center.h"

namespace tavrik {
namespace {

std::vector<std::uint32_t> counts(const NoticeCenter& c) {
    std::vector<std::uint32_t> out;
    for (const NoticeRecord& r : c.listed) out.push_back(r.count);
    return out;
}

TEST(NoticeAge, Texts) {
    const struct {
        double seconds;
        const char* text;
    } cases[] = {
        {0, "just now"},     {44.9, "just now"}, {45, "1m ago"},   {89, "1m ago"},
        {90, "2m ago"},      {5399, "90m ago"},  {5400, "2h ago"}, {7199, "2h ago"},
        {172800, "48h ago"}, {-3, "just now"},
    };
    for (const auto& c : cases) EXPECT_EQ(notice_age_text(c.seconds), c.text) << c.seconds;
}

TEST(NoticeLog, HeadingJoinsText) {
    EXPECT_EQ(notice_log_text(Notice::error("Disk full")), "Disk full");
    EXPECT_EQ(notice_log_text(Notice::info("Version 2 is here").with_heading("Update ready")),
              "Update ready: Version 2 is here");
}

TEST(NoticeCenter, RepeatsShareOneListEntryButGetCards) {
    NoticeCenter c;
    const NoticeSender s = notice_center_handle(c);
    for (int i = 0; i < 3; ++i) post_notice(s, Notice::warning("Low space"));
    age_notices(c, 1.0);
    EXPECT_EQ(counts(c), (std::vector<std::uint32_t>{3}));
    EXPECT_EQ(c.shown.size(), 3u);
    EXPECT_EQ(unread_notices(c), 3u);

    post_notice(s, Notice::warning("Other"));
    post_notice(s, Notice::warning("Low space"));
    age_notices(c, 2.0);
    EXPECT_EQ(counts(c), (std::vector<std::uint32_t>{3, 1, 1}));
}

TEST(NoticeCenter, RepeatRules) {
    const struct {
        const char* name;
        Notice second;
        std::size_t entries;
    } cases[] = {
        {"differs only in actions", Notice::info("Saved").with_action("Undo", "undo"), 1},
        {"differs in on-screen time", Notice::info("Saved").sticky(), 1},
        {"differs in heading", Notice::info("Saved").with_heading("Note"), 2},
        {"differs in kind", Notice::warning("Saved"), 2},
        {"differs in text", Notice::info("Saved!"), 2},
    };
    for (const auto& k : cases) {
        NoticeCenter c;
        post_notice(c.sender, Notice::info("Saved"));
        post_notice(c.sender, k.second);
        age_notices(c, 0.0);
        EXPECT_EQ(c.listed.size(), k.entries) << k.name;
    }
}

TEST(NoticeCenter, RepeatMarksUnseenAndTakesNewTime) {
    NoticeCenter c;
    post_notice(c.sender, Notice::info("A"));
    age_notices(c, 1.0);
    c.listed.back().seen = true;
    post_notice(c.sender, Notice::info("A"));
    age_notices(c, 7.0);
    ASSERT_EQ(c.listed.size(), 1u);
    EXPECT_FALSE(c.listed[0].seen);
    EXPECT_EQ(c.listed[0].time, 7.0);
    EXPECT_EQ(c.listed[0].count, 2u);
}

TEST(NoticeCenter, ListKeepsTheNewest200AndScreenTheNewestFive) {
    NoticeCenter c;
    std::vector<std::uint64_t> ids;
    for (int i = 0; i < 201; ++i)
        ids.push_back(post_notice(c.sender, Notice::info("n" + std::to_string(i))));
    age_notices(c, 0.0);
    ASSERT_EQ(c.listed.size(), 200u);
    EXPECT_EQ(c.listed.front().notice.text, "n1");
    EXPECT_EQ(c.listed.back().id, ids.back());
    ASSERT_EQ(c.shown.size(), 5u);
    EXPECT_EQ(c.shown.front().notice.text, "n196");

    post_notice(c.sender, Notice::info("sixth"));
    age_notices(c, 0.1);
    ASSERT_EQ(c.shown.size(), 5u);
    EXPECT_EQ(c.shown.front().notice.text, "n197");
    EXPECT_EQ(c.shown.back().notice.text, "sixth");
}

TEST(NoticeCenter, Expiry) {
    NoticeCenter c;
    post_notice(c.sender, Notice::info("short"));
    post_notice(c.sender, Notice::error("stays").sticky());
    Notice half = Notice::info("half");
    half.on_screen = NoticeDuration{2, 500'000'000};
    post_notice(c.sender, half);
    age_notices(c, 10.0);
    ASSERT_EQ(c.shown.size(), 3u);
    EXPECT_EQ(c.shown[0].expires, 15.0);
    EXPECT_FALSE(c.shown[1].expires);
    EXPECT_EQ(c.shown[2].expires, 12.5);
    age_notices(c, 12.5);  // due exactly now
    EXPECT_EQ(c.shown.size(), 2u);
    age_notices(c, 1e9);
    ASSERT_EQ(c.shown.size(), 1u);
    EXPECT_EQ(c.shown[0].notice.text, "stays");
}

TEST(NoticeCenter, MuteListsWithoutCardsAndUnmuteBringsNothingBack) {
    NoticeCenter c;
    post_notice(c.sender, Notice::info("before"));
    age_notices(c, 0.0);
    set_notices_muted(c, true);
    EXPECT_TRUE(c.shown.empty());
    post_notice(c.sender, Notice::info("while muted"));
    age_notices(c, 1.0);
    EXPECT_TRUE(c.shown.empty());
    EXPECT_EQ(c.listed.size(), 2u);
    set_notices_muted(c, false);
    age_notices(c, 1.5);
    EXPECT_TRUE(c.shown.empty());
    post_notice(c.sender, Notice::info("after"));
    age_notices(c, 2.0);
    ASSERT_EQ(c.shown.size(), 1u);
    EXPECT_EQ(c.shown[0].notice.text, "after");
}

TEST(NoticeCenter, DismissForgetAndClear) {
    NoticeCenter c;
    const std::uint64_t a = post_notice(c.sender, Notice::info("a"));
    const std::uint64_t b = post_notice(c.sender, Notice::info("b"));
    const std::uint64_t d = post_notice(c.sender, Notice::info("d"));
    send_notice_message(c.sender, notice_message::Dismiss{a});
    age_notices(c, 0.0);
    EXPECT_EQ(c.shown.size(), 2u);
    EXPECT_EQ(c.listed.size(), 3u);  // a dismissal leaves the list alone

    drop_notice(c, b);  // forgetting in the panel takes the card too
    EXPECT_EQ(c.listed.size(), 2u);
    ASSERT_EQ(c.shown.size(), 1u);
    EXPECT_EQ(c.shown[0].id, d);

    clear_notices(c);  // cards stay
    EXPECT_TRUE(c.listed.empty());
    EXPECT_EQ(c.shown.size(), 1u);
}

TEST(NoticeCenter, PostAfterCenterIsGoneIsDropped) {
    NoticeSender s;
    {
        NoticeCenter c;
        s = notice_center_handle(c);
    }
    EXPECT_EQ(post_notice(s, Notice::info("late")), 1u);
    send_notice_message(s, notice_message::Dismiss{1});
}

TEST(NoticeCenter, EightThreadsLoseNothingAndIdsAreUnique) {
    NoticeCenter c;
    constexpr int threads = 8;
    constexpr int each = 10'000;
    std::vector<std::vector<std::uint64_t>> ids(threads);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&, t, sender = notice_center_handle(c)] {
            for (int i = 0; i < each; ++i)
                ids[t].push_back(
                    post_notice(sender, Notice::info(std::to_string(t) + ":" + std::to_string(i))));
        });
    std::size_t drained = 0;
    std::vector<int> next(threads, 0);
    bool in_order = true;
    auto drain = [&] {
        for (;;) {
            Received<NoticeMessage> got = c.queue.try_recv();
            if (!got.has_value()) return;
            const auto& post = std::get<notice_message::Post>(*got.value);
            const std::string& text = post.notice.text;
            const int t = std::stoi(text.substr(0, text.find(':')));
            in_order = in_order && std::stoi(text.substr(text.find(':') + 1)) == next[t]++;
            ++drained;
        }
    };
    while (drained < threads * each) {
        drain();
        std::this_thread::yield();
    }
    for (auto& w : workers) w.join();
    drain();
    EXPECT_EQ(drained, static_cast<std::size_t>(threads * each));
    EXPECT_TRUE(in_order);  // each thread's posts arrive in its own order
    std::set<std::uint64_t> all;
    for (const auto& v : ids) {
        EXPECT_TRUE(std::is_sorted(v.begin(), v.end()));
        all.insert(v.begin(), v.end());
    }
    EXPECT_EQ(all.size(), static_cast<std::size_t>(threads * each));
    EXPECT_EQ(*all.begin(), 1u);
    EXPECT_EQ(*all.rbegin(), static_cast<std::uint64_t>(threads * each));
}

}  // namespace
}  // namespace tavrik

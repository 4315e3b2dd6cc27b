#include "ui/shell/notices/notice_center.h"

#include <algorithm>
#include <mutex>

#include <spdlog/spdlog.h>

#include "ui/kit/gui/gui_context.h"

namespace tavrik {

struct NoticeRepaintLink {
    std::mutex lock;
    GuiContext* gui = nullptr;
};

namespace {

void ask_repaint(const NoticeSender& sender) {
    if (!sender.repaint) return;
    std::lock_guard guard(sender.repaint->lock);
    if (sender.repaint->gui) sender.repaint->gui->request_repaint();
}

void log_notice(const Notice& notice) {
    spdlog::level::level_enum level = spdlog::level::debug;
    if (notice.kind == NoticeKind::Warning) level = spdlog::level::warn;
    if (notice.kind == NoticeKind::Error) level = spdlog::level::err;
    if (!spdlog::should_log(level)) return;
    spdlog::log(level, "tavrik::notices: {}", notice_log_text(notice));
}

bool same_notice(const Notice& a, const Notice& b) {
    return a.kind == b.kind && a.heading == b.heading && a.text == b.text;
}

void take_post(NoticeCenter& center, notice_message::Post post, double now) {
    if (!center.listed.empty() && same_notice(center.listed.back().notice, post.notice)) {
        NoticeRecord& last = center.listed.back();
        // The entry stands for the newest arrival: its actions are the newest's.
        last.notice = post.notice;
        last.id = post.id;
        ++last.count;
        last.time = now;
        last.seen = false;
    } else {
        center.listed.push_back({post.notice, post.id, now, 1, false});
        if (center.listed.size() > max_listed_notices)
            center.listed.erase(
                center.listed.begin(),
                center.listed.begin() +
                    static_cast<std::ptrdiff_t>(center.listed.size() - max_listed_notices));
    }
    if (center.muted) return;
    std::optional<double> expires;
    if (post.notice.on_screen) expires = now + post.notice.on_screen->in_seconds();
    center.shown.push_back({expires, std::move(post.notice), post.id, now});
}

void drop_card(NoticeCenter& center, std::uint64_t id) {
    std::erase_if(center.shown, [id](const ShownNotice& s) { return s.id == id; });
}

}  // namespace

NoticeCenter::NoticeCenter(GuiContext* gui) {
    auto [tx, rx] = make_channel<NoticeMessage>();
    queue = std::move(rx);
    sender.queue = std::move(tx);
    sender.next_id = std::make_shared<std::atomic<std::uint64_t>>(1);
    sender.repaint = std::make_shared<NoticeRepaintLink>();
    sender.repaint->gui = gui;
}

NoticeCenter::~NoticeCenter() {
    std::lock_guard guard(sender.repaint->lock);
    sender.repaint->gui = nullptr;
}

std::uint64_t post_notice(const NoticeSender& sender, Notice notice) {
    log_notice(notice);
    const std::uint64_t id =
        sender.next_id ? sender.next_id->fetch_add(1, std::memory_order_relaxed) : 0;
    if (sender.queue.send(notice_message::Post{std::move(notice), id})) ask_repaint(sender);
    return id;
}

void send_notice_message(const NoticeSender& sender, NoticeMessage message) {
    if (sender.queue.send(std::move(message))) ask_repaint(sender);
}

NoticeSender notice_center_handle(const NoticeCenter& center) {
    return center.sender;
}

void age_notices(NoticeCenter& center, double now) {
    for (;;) {
        Received<NoticeMessage> got = center.queue.try_recv();
        if (!got.has_value()) break;
        if (auto* post = std::get_if<notice_message::Post>(&*got.value))
            take_post(center, std::move(*post), now);
        else
            drop_card(center, std::get<notice_message::Dismiss>(*got.value).id);
    }
    std::erase_if(center.shown,
                  [now](const ShownNotice& s) { return s.expires && *s.expires <= now; });
    if (center.shown.size() > max_shown_notices)
        center.shown.erase(center.shown.begin(),
                           center.shown.begin() + static_cast<std::ptrdiff_t>(center.shown.size() -
                                                                              max_shown_notices));
}

void drop_notice(NoticeCenter& center, std::uint64_t id) {
    std::erase_if(center.listed, [id](const NoticeRecord& r) { return r.id == id; });
    drop_card(center, id);
}

void clear_notices(NoticeCenter& center) {
    center.listed.clear();
}

void set_notices_muted(NoticeCenter& center, bool muted) {
    center.muted = muted;
    if (muted) center.shown.clear();
}

std::uint64_t unread_notices(const NoticeCenter& center) {
    std::uint64_t n = 0;
    for (const NoticeRecord& r : center.listed)
        if (!r.seen) n += r.count;
    return n;
}

}  // namespace tavrik

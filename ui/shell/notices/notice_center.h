#pragma once
// Posting notices from any thread and keeping them on the UI thread.
//
// A NoticeSender may be cloned and used from any thread: a post takes one atomic add for its
// id, one queue push and a repaint request, and never waits for the UI thread. After the
// NoticeCenter is gone a post is dropped silently and asks for no repaint. The NoticeCenter
// belongs to the UI thread: it drains the queue once per frame (age_notices), keeps the last
// 200 notices for the Notifications list, at most five cards on screen, and the mute flag.

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include "shared/channel.h"
#include "ui/shell/notices/notice.h"

namespace tavrik {

class GuiContext;

inline constexpr std::size_t max_listed_notices = 200;
inline constexpr std::size_t max_shown_notices = 5;

namespace notice_message {
// A notice and its id.
struct Post {
    Notice notice;
    std::uint64_t id = 0;
};
// Takes the card with that id off the screen.
struct Dismiss {
    std::uint64_t id = 0;
};
}  // namespace notice_message
using NoticeMessage = std::variant<notice_message::Post, notice_message::Dismiss>;

// The context a post asks to repaint; the center unhooks it when it goes.
struct NoticeRepaintLink;

struct NoticeSender {
    Sender<NoticeMessage> queue;
    std::shared_ptr<std::atomic<std::uint64_t>> next_id;
    std::shared_ptr<NoticeRepaintLink> repaint;
};

// One card on screen; times are seconds of the GUI clock.
struct ShownNotice {
    std::optional<double> expires;
    Notice notice;
    std::uint64_t id = 0;
    double shown_at = 0.0;
};

// One entry of the Notifications list.
struct NoticeRecord {
    Notice notice;
    std::uint64_t id = 0;
    double time = 0.0;        // last arrival
    std::uint32_t count = 1;  // arrivals in a row of this same notice
    bool seen = false;
};

class NoticeCenter {
public:
    explicit NoticeCenter(GuiContext* gui = nullptr);
    ~NoticeCenter();
    NoticeCenter(const NoticeCenter&) = delete;
    NoticeCenter& operator=(const NoticeCenter&) = delete;

    Receiver<NoticeMessage> queue;
    NoticeSender sender;
    std::vector<ShownNotice> shown;    // oldest first
    std::vector<NoticeRecord> listed;  // oldest first
    bool muted = false;
};

// Returns the notice's id. Never blocks.
std::uint64_t post_notice(const NoticeSender& sender, Notice notice);
void send_notice_message(const NoticeSender& sender, NoticeMessage message);
NoticeSender notice_center_handle(const NoticeCenter& center);

// Drains the queue, then drops expired cards and all but the newest five.
void age_notices(NoticeCenter& center, double now);
void drop_notice(NoticeCenter& center, std::uint64_t id);
void clear_notices(NoticeCenter& center);
void set_notices_muted(NoticeCenter& center, bool muted);
// The unread count for a badge: the sum of `count` over entries not seen.
std::uint64_t unread_notices(const NoticeCenter& center);

}  // namespace tavrik

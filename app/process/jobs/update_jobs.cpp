#include "app/process/jobs/update_jobs.h"

#include <mutex>

#include "app/process/jobs/named_thread.h"
#include "app/process/logging/log.h"
#include "app/process/repaint_waker.h"

namespace tavrik {
namespace {

const std::string& updates_not_in_build() {
    static const std::string text(kUpdatesNotInBuild);
    return text;
}

class NoUpdateFeed final : public UpdateFeed {
public:
    Result<std::vector<std::pair<std::string, std::string>>> fetch_channels() override {
        return make_error(updates_not_in_build());
    }
    BuildListAnswer fetch_build_list(std::string_view, std::string_view) override {
        BuildListAnswer answer{build_list::Failed{}};
        std::get<build_list::Failed>(answer).text = updates_not_in_build();
        return answer;
    }
    Result<UpdatePermit> can_self_update() override { return make_error(updates_not_in_build()); }
    UpdateMessage pick_update_build(const FoundBuild&, const UpdatePermit&) override {
        UpdateMessage message{update_message::Failed{}};
        std::get<update_message::Failed>(message).text = updates_not_in_build();
        return message;
    }
};

void wake(const std::shared_ptr<RepaintWaker>& waker) {
    if (waker) waker->wake();
}

}  // namespace

std::shared_ptr<UpdateFeed> update_feed_not_in_build() { return std::make_shared<NoUpdateFeed>(); }

namespace {
std::mutex feed_lock;
std::shared_ptr<UpdateFeed>& feed_cell() {
    static std::shared_ptr<UpdateFeed> feed = update_feed_not_in_build();
    return feed;
}
}  // namespace

std::shared_ptr<UpdateFeed> update_feed() {
    std::lock_guard<std::mutex> hold(feed_lock);
    return feed_cell();
}

void use_update_feed(std::shared_ptr<UpdateFeed> feed) {
    std::lock_guard<std::mutex> hold(feed_lock);
    feed_cell() = std::move(feed);
}

void staged_update_job(const Pending& kept) { read_staged_update(kept); }

void channels_job(std::shared_ptr<UpdateFeed> feed, Sender<std::vector<ChannelRow>> out,
                  std::shared_ptr<RepaintWaker> waker) {
    Result<std::vector<std::pair<std::string, std::string>>> channels = feed->fetch_channels();
    if (!channels) {
        log_at(LogLevel::Warn, "tavrik::update", "Couldn't read the channels: " + channels.error());
        return;
    }
    std::vector<ChannelRow> entries;
    entries.reserve(channels->size());
    for (auto& [name, detail] : *channels) entries.push_back(ChannelRow{std::move(name), std::move(detail), {}});
    out.send(std::move(entries));
    wake(waker);
}

void update_job(std::shared_ptr<UpdateFeed> feed, std::string channel, Sender<UpdateMessage> out,
                std::shared_ptr<RepaintWaker> waker) {
    BuildListAnswer answer = feed->fetch_build_list(channel, kRunningVersion);
    if (std::holds_alternative<build_list::NoNewer>(answer)) {
        out.send(update_message::UpToDate{});
        wake(waker);
        return;
    }
    if (auto* failed = std::get_if<build_list::Failed>(&answer)) {
        out.send(update_message::Failed{std::move(failed->text)});
        wake(waker);
        return;
    }
    FoundBuild build = std::get<FoundBuild>(std::move(answer));
    Result<UpdatePermit> permit = feed->can_self_update();
    if (!permit) {
        out.send(update_message::NotAllowed{std::move(build), permit.error()});
        wake(waker);
        return;
    }
    out.send(update_message::Found{build.version});
    wake(waker);
    out.send(feed->pick_update_build(build, *permit));
    wake(waker);
}

void spawn_staged_update_check(std::optional<Pending> kept) {
    if (!kept) return;
    (void)start_named_thread("tavrik-update-kept", [kept = std::move(*kept)] { staged_update_job(kept); });
}

Receiver<std::vector<ChannelRow>> spawn_channels_check(std::shared_ptr<UpdateFeed> feed,
                                                          std::shared_ptr<RepaintWaker> waker) {
    auto [sender, receiver] = make_channel<std::vector<ChannelRow>>();
    (void)start_named_thread("tavrik-channels", [feed = std::move(feed), sender = std::move(sender), waker]() mutable {
        channels_job(std::move(feed), std::move(sender), std::move(waker));
    });
    return std::move(receiver);
}

Receiver<UpdateMessage> spawn_update_download(std::shared_ptr<UpdateFeed> feed, std::string channel,
                                              std::shared_ptr<RepaintWaker> waker) {
    auto [sender, receiver] = make_channel<UpdateMessage>();
    (void)start_named_thread("tavrik-update", [feed = std::move(feed), channel = std::move(channel),
                                        sender = std::move(sender), waker]() mutable {
        update_job(std::move(feed), std::move(channel), std::move(sender), std::move(waker));
    });
    return std::move(receiver);
}

}  // namespace tavrik

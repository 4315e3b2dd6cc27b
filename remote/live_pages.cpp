#include "remote/live_pages.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <thread>
#include <variant>

#include <spdlog/spdlog.h>

#include "core/vault/note_path.h"
#include "crdt/cursor.h"
#include "crdt/page_doc.h"
#include "fs/vault_path.h"
#include "remote/live_messages.h"
#include "remote/stamp_lines.h"
#include "shared/common_ends.h"
#include "shared/detached_threads.h"
#include "shared/diff_sequences.h"
#include "shared/hex.h"
#include "shared/thread_start.h"
#include "shared/utf8.h"

namespace tavrik::remote {
namespace {

using Bytes = std::vector<std::uint8_t>;
using LiveClock = std::chrono::steady_clock;

// Another person's caret as last received.
struct RemoteCaret {
    std::string name;
    std::string color;
    Bytes anchor;
    Bytes head;
    std::string device_name;
    LiveClock::time_point received;
    bool mine = false;
};

struct LivePage {
    std::optional<std::pair<CharIdx, CharIdx>> own_caret;
    std::string last_text;
    std::vector<Bytes> incoming;
    Bytes version;
    std::optional<std::pair<Bytes, Bytes>> pending_caret;
    std::map<std::string, RemoteCaret> carets;
    bool join_sent = false;
    bool joined = false;
    // Typing went out on this connection, which nothing confirms: should the connection break,
    // the send thread sends the page, so no frame lost with it loses the typing.
    bool sent_live = false;
    // Another program's change of the page's file: the text it was made from, and the file's.
    std::optional<std::pair<std::string, std::string>> outside;
};

// A text message (an Up) or a binary one (an update frame).
using Outgoing = std::variant<std::string, Bytes>;

std::optional<PlacedCaret> place_caret(const crdt::PageDoc& doc, const std::string& device, const RemoteCaret& caret,
                                       const std::string& page) {
    const std::optional<CharIdx> head = crdt::resolve_cursor(doc, caret.head);
    if (!head) {
        spdlog::debug("tavrik::live: A caret that can't be placed in the text here page={} name={}", page, caret.name);
        return std::nullopt;
    }
    const CharIdx anchor = crdt::resolve_cursor(doc, caret.anchor).value_or(*head);
    return PlacedCaret{device, caret.name, caret.color, caret.device_name, caret.received, anchor, *head, caret.mine};
}

// What an editor joining its page with a text made from `base` writes into the document, when
// not its text itself. The document moved on since the base (others' edits came down, or the
// editor's text is older than its file), and its file has been written from it since, so the
// sync took in whatever the file held before: the editor's own edits, base to text, are made in
// the document's text, and neither side's words are deleted. A file that differs from its
// document holds an edit not taken in yet, which only the editor's text carries.
std::optional<std::string> joining_text(LiveHost& host, std::string_view path, const crdt::PageDoc& doc,
                                        const std::string& text, const std::string& base,
                                        LiveClock::time_point deadline) {
    std::string held = crdt::page_text(doc);
    if (held == text || held == base || host.read_local(path) != held) return std::nullopt;
    return merge_own_edits(base, text, held, host.stamps(), deadline);
}

// An edit of a text in byte positions, on character boundaries.
struct ByteEdit {
    std::size_t from = 0;
    std::size_t to = 0;
    std::string text;
};

std::vector<ByteEdit> byte_edits(std::string_view before, std::string_view after, LiveClock::time_point deadline) {
    std::vector<ByteEdit> out;
    std::size_t at = 0, chars = 0;
    const auto bytes_at = [&](CharIdx c) {
        for (; chars < c.value && at < before.size(); ++chars) (void)next_utf8(before, at);
        return at;
    };
    for (RemoteEdit& e : live_text_changes(before, after, deadline)) {
        const std::size_t from = bytes_at(e.from);
        out.push_back({from, bytes_at(e.to), std::move(e.text)});
    }
    return out;
}

// The edits with each one that touches a span (an insertion strictly inside it, or a change of
// any of its bytes) widened to the whole span, and those that then meet joined into one.
std::vector<ByteEdit> widen_to_spans(std::vector<ByteEdit> edits, std::string_view before,
                                     const std::vector<std::pair<std::size_t, std::size_t>>& spans) {
    if (spans.empty()) return edits;
    const auto touches = [](const std::pair<std::size_t, std::size_t>& s, std::size_t from, std::size_t to) {
        return from == to ? s.first < from && from < s.second : from < s.second && to > s.first;
    };
    std::vector<ByteEdit> out;
    for (std::size_t i = 0; i < edits.size();) {
        const std::size_t first = i++;
        std::size_t from = edits[first].from, to = edits[first].to;
        for (bool grew = true; grew;) {
            grew = false;
            for (const auto& s : spans) {
                if (!touches(s, from, to) || (s.first >= from && s.second <= to)) continue;
                from = std::min(from, s.first);
                to = std::max(to, s.second);
                grew = true;
            }
            for (; i < edits.size() && edits[i].from < to; ++i) {
                to = std::max(to, edits[i].to);
                grew = true;
            }
        }
        ByteEdit joined{from, to, {}};
        std::size_t at = from;
        for (std::size_t k = first; k < i; ++k) {
            joined.text.append(before.substr(at, edits[k].from - at));
            joined.text += edits[k].text;
            at = edits[k].to;
        }
        joined.text.append(before.substr(at, to - at));
        out.push_back(std::move(joined));
    }
    return out;
}

class Live final : public LivePages, public std::enable_shared_from_this<Live> {
public:
    Live(std::weak_ptr<LiveHost> host, LiveTimings timings) : host_(std::move(host)), timings_(std::move(timings)) {}

    void page_opened(std::string_view path) override {
        if (has_hidden_component(path) || !is_note_path(path)) return;
        std::shared_ptr<LiveHost> host = host_.lock();
        if (!host) return;
        {
            std::lock_guard g(host->state_lock());
            ++open_[std::string(path)];
            if (std::optional<std::string> page = host->page_at(path); page && !pages_.count(*page)) {
                LivePage made;
                made.last_text = host->read_local(path).value_or("");
                pages_.emplace(*page, std::move(made));
            }
        }
        start(host);
    }

    void page_closed(std::string_view path) override {
        std::shared_ptr<LiveHost> host = host_.lock();
        if (!host) return;
        std::lock_guard g(host->state_lock());
        auto it = open_.find(std::string(path));
        if (it == open_.end()) return;
        if (--it->second > 0) return;
        open_.erase(it);
        std::optional<std::string> page = host->page_at(path);
        if (!page) return;
        auto live = pages_.find(*page);
        if (live == pages_.end()) return;
        if (live->second.join_sent) outbox_.emplace_back(write_up(UpLeave{*page}));
        pages_.erase(live);
    }

    bool take_pulled(const std::string& page, std::span<const std::uint8_t> update) override {
        std::shared_ptr<LiveHost> host = host_.lock();
        if (!host) return false;
        {
            std::lock_guard g(host->state_lock());
            auto it = pages_.find(page);
            if (it == pages_.end()) return false;
            it->second.incoming.emplace_back(update.begin(), update.end());
        }
        host->wake_ui();
        return true;
    }

    bool in_room(const std::string& page) override {
        auto it = pages_.find(page);
        return it != pages_.end() && it->second.joined;
    }

    bool holds_text(const std::string& page) override { return pages_.count(page) > 0; }

    bool take_outside(const std::string& page, std::string base, std::string text) override {
        auto it = pages_.find(page);
        if (it == pages_.end()) return false;
        // Changed again before the editor synced: made from the first change's base still.
        if (it->second.outside) base = std::move(it->second.outside->first);
        it->second.outside.emplace(std::move(base), std::move(text));
        return true;
    }

    bool outside_waiting(const std::string& page) override {
        auto it = pages_.find(page);
        return it != pages_.end() && it->second.outside;
    }

    std::vector<std::string> open_paths() override {
        std::vector<std::string> out;
        for (const auto& [path, count] : open_) out.push_back(path);
        return out;
    }

    void page_renewed(const std::string& from, const std::string& to) override {
        auto it = pages_.find(from);
        if (it == pages_.end()) return;
        LivePage page = std::move(it->second);
        pages_.erase(it);
        if (page.join_sent) outbox_.emplace_back(write_up(UpLeave{from}));
        page.join_sent = page.joined = page.sent_live = false;
        page.carets.clear();
        page.incoming.clear();
        page.pending_caret.reset();
        page.own_caret.reset();
        pages_.insert_or_assign(to, std::move(page));
    }

    std::optional<LiveSync> sync_page(std::string_view path, std::optional<std::string> text,
                                      std::optional<std::string> base) override {
        std::shared_ptr<LiveHost> host = host_.lock();
        if (!host) return std::nullopt;
        std::lock_guard g(host->state_lock());
        if (!open_.count(std::string(path))) return std::nullopt;
        const std::optional<std::string> page = host->page_at(path);
        if (!page) return std::nullopt;
        crdt::PageDoc& doc = host->page_doc(*page);
        auto [it, made] = pages_.try_emplace(*page);
        LivePage& live = it->second;
        if (made) live.last_text = text ? *text : crdt::page_text(doc);
        std::optional<std::string> merged;
        if (text && base) merged = joining_text(*host, path, doc, *text, *base, host->now() + timings_.diff_deadline);
        if (text) live.last_text = std::move(*text);
        LiveSync out;
        // A change made here goes out live, or to the send thread when not in the room.
        auto send_change = [&] {
            host->docs_changed();
            if (!live.joined) {
                host->page_edited(*page);
            } else {
                outbox_.emplace_back(encode_update_frame(*page, crdt::export_since(doc, live.version)));
                live.version = crdt::page_version(doc);
                live.sent_live = true;
            }
        };
        if (text || !live.incoming.empty() || live.outside) {
            if (write_page_text(doc, merged ? *merged : live.last_text, host->stamps(), timings_.diff_deadline))
                send_change();
            // Both sides' stamps, side by side after a merge, become one.
            if (merged && drop_merged_stamps(doc, host->stamps())) send_change();
            // Another program's change of the file is this computer's edit, made in the text
            // as it now stands.
            bool outside_in = false;
            if (live.outside) {
                const auto [from, file] = *std::exchange(live.outside, std::nullopt);
                const std::string into = merge_own_edits(from, file, crdt::page_text(doc), host->stamps(),
                                                         host->now() + timings_.diff_deadline);
                outside_in = write_page_text(doc, into, host->stamps(), timings_.diff_deadline);
                if (outside_in) send_change();
            }
            std::vector<Bytes> updates = std::exchange(live.incoming, {});
            for (const Bytes& u : updates) (void)crdt::import_update(doc, u);
            if (!updates.empty() && drop_merged_stamps(doc, host->stamps())) send_change();
            if (merged || outside_in || !updates.empty()) {
                std::string now = crdt::page_text(doc);
                if (now != live.last_text) {
                    out.changes = live_text_changes(live.last_text, now, host->now() + timings_.diff_deadline);
                    live.last_text = std::move(now);
                    if (!updates.empty()) host->docs_changed();
                }
            }
        }
        for (const auto& [device, caret] : live.carets)
            if (auto placed = place_caret(doc, device, caret, *page)) out.carets.push_back(std::move(*placed));
        return out;
    }

    void set_caret(std::string_view path, CharIdx anchor, CharIdx head) override {
        std::shared_ptr<LiveHost> host = host_.lock();
        if (!host) return;
        std::lock_guard g(host->state_lock());
        const std::optional<std::string> page = host->page_at(path);
        if (!page) return;
        auto it = pages_.find(*page);
        if (it == pages_.end()) return;
        LivePage& live = it->second;
        if (live.own_caret == std::pair{anchor, head}) return;
        const crdt::PageDoc& doc = host->page_doc(*page);
        Bytes a = crdt::make_cursor(doc, anchor), h = crdt::make_cursor(doc, head);
        if (!live.own_caret) spdlog::info("tavrik::live: This caret first told page={} joined={}", *page, live.joined);
        live.own_caret = {anchor, head};
        live.pending_caret = {std::move(a), std::move(h)};
    }

    void live_loop(std::shared_ptr<LiveHost> host);

private:
    void start(const std::shared_ptr<LiveHost>& host) {
        if (live_running.exchange(true)) return;
        // The vault and this go with the loop's end, before the count does. Out of memory, the
        // loop ends alone and the next opened page starts it again.
        const bool started = try_start_detached(
            FaultSite::live_editing, [counted = DetachedThreadTicket(), self = shared_from_this(), host]() mutable {
                const std::shared_ptr<Live> live = std::move(self);
                const std::shared_ptr<LiveHost> held = std::move(host);
                if (auto why = run_job(FaultSite::live_editing, [&] { live->live_loop(held); }))
                    live->ended_early(*held, *why);
            });
        if (!started) {
            spdlog::warn("tavrik::live: Live editing couldn't start: {}", job_had_no_thread);
            live_running = false;
        }
    }

    // The loop stopped before its end: its pages join again when it starts again.
    void ended_early(LiveHost& host, std::string_view why) {
        spdlog::warn("tavrik::live: Live editing stopped: {}", why);
        {
            std::lock_guard g(host.state_lock());
            for (auto& [id, page] : pages_) {
                page.join_sent = page.joined = false;
                page.carets.clear();
            }
        }
        live_running.store(false, std::memory_order_release);
    }

    void handle_down(LiveHost& host, Down message, bool& close_now);

    std::weak_ptr<LiveHost> host_;
    LiveTimings timings_;
    std::atomic<bool> live_running{false};
    // Under the host's state lock:
    std::map<std::string, std::uint32_t> open_;
    std::map<std::string, LivePage> pages_;
    std::vector<Outgoing> outbox_;
};

void Live::handle_down(LiveHost& host, Down message, bool& close_now) {
    std::visit(
        [&](auto& m) {
            using M = std::decay_t<decltype(m)>;
            if constexpr (std::is_same_v<M, DownJoined>) {
                if (auto it = pages_.find(m.page); it != pages_.end()) {
                    const Bytes theirs = live_hex_bytes(m.version);
                    crdt::PageDoc& doc = host.page_doc(m.page);
                    if (!crdt::covers(theirs, doc)) {
                        outbox_.emplace_back(encode_update_frame(m.page, crdt::export_since(doc, theirs)));
                        it->second.sent_live = true;
                    }
                    it->second.joined = true;
                    it->second.version = crdt::page_version(doc);
                }
                spdlog::info("tavrik::live: In the page's room page={}", m.page);
                host.page_in_room(m.page);
            } else if constexpr (std::is_same_v<M, DownCaret>) {
                auto it = pages_.find(m.page);
                if (it == pages_.end()) {
                    spdlog::warn("tavrik::live: A caret for a page not open here page={} name={}", m.page, m.name);
                    return;
                }
                if (!it->second.carets.count(m.device))
                    spdlog::info("tavrik::live: Someone else's caret came in page={} name={} device_name={} mine={}", m.page, m.name,
                                     m.device_name, m.mine);
                it->second.carets[m.device] = RemoteCaret{m.name, m.color, live_hex_bytes(m.anchor), live_hex_bytes(m.head),
                                                          m.device_name, host.now(), m.mine};
            } else if constexpr (std::is_same_v<M, DownLeft>) {
                if (auto it = pages_.find(m.page); it != pages_.end()) it->second.carets.erase(m.device);
            } else if constexpr (std::is_same_v<M, DownBehind>) {
                if (pages_.count(m.page)) outbox_.emplace_back(encode_update_frame(m.page, crdt::page_snapshot(host.page_doc(m.page))));
            } else if constexpr (std::is_same_v<M, DownRefused>) {
                spdlog::warn("tavrik::live: The live connection refused something page={} error={}", m.page, m.error);
                if (!m.page.empty()) {
                    // What went out live for it may be what was refused: the send thread sends it.
                    if (auto it = pages_.find(m.page); it != pages_.end()) {
                        if (it->second.sent_live) host.page_edited(m.page);
                        it->second.joined = it->second.sent_live = false;
                    }
                } else {
                    host.notice(m.error);
                    close_now = true;
                }
            }
        },
        message);
}

void Live::live_loop(std::shared_ptr<LiveHost> host) {
    std::chrono::milliseconds b = timings_.first_reconnect;
    bool idle = false;
    LiveClock::time_point idle_since{};
    LiveClock::time_point last_ping = host->now();
    std::unique_ptr<LiveSocket> socket;
    // A socket that breaks before the server said anything counts as a failed opening, so a
    // server that closes every connection at once is tried with growing waits, not in a storm.
    bool unheard = false;
    // The whole wait, though the vault's other threads signal the condition it naps on all the
    // while (a server answering every change poll at once would cut every nap short).
    auto back_off = [&](const std::string& why) {
        spdlog::warn("tavrik::live: Live connection couldn't open vault={} why={}", host->vault_name(), why);
        if (timings_.reconnect_wait) timings_.reconnect_wait(b);
        const LiveClock::time_point until = host->now() + b;
        for (LiveClock::time_point at = host->now(); at < until && !host->stopping(); at = host->now())
            host->nap(std::chrono::ceil<std::chrono::milliseconds>(until - at));
        b = std::min(b, timings_.longest_reconnect / 2) * 2;
    };
    auto drop = [&] {
        socket.reset();
        {
            // Out of every room: typing from now on goes to the send thread, and so does typing
            // that went out on the broken connection and may have been lost with it.
            std::lock_guard g(host->state_lock());
            for (auto& [id, page] : pages_) {
                if (page.sent_live) host->page_edited(id);
                page.sent_live = page.joined = page.join_sent = false;
            }
            outbox_.clear();
        }
        if (unheard) {
            unheard = false;
            back_off("the server closed the connection before saying anything");
        }
    };
    LiveClock::time_point last_keep = host->now();
    for (;;) {
        if (host->stopping()) break;
        // Live edits reach the page documents on disk within a few seconds, so a crash can't
        // leave a mirror newer than its document (which would send the difference again).
        if (host->now() - last_keep > timings_.keep_docs_every) {
            last_keep = host->now();
            host->keep_docs();
        }
        bool nothing_open = false;
        {
            std::lock_guard g(host->state_lock());
            nothing_open = open_.empty();
        }
        if (nothing_open) {
            if (!idle) idle_since = host->now();
            idle = true;
            if (host->now() - idle_since > timings_.idle_end) break;
        } else {
            idle = false;
        }
        bool stopped = false;
        {
            std::lock_guard g(host->state_lock());
            stopped = host->sync_stopped();
        }
        if (stopped || !host->caught_up()) {
            unheard = false;
            drop();
            host->nap(timings_.stopped_nap);
            continue;
        }
        if (!socket) {
            if (nothing_open) {
                host->nap(timings_.idle_nap);
                continue;
            }
            Result<std::unique_ptr<LiveSocket>> opened = connect_live(host->server_client(), host->vault_id(), timings_.limits);
            if (!opened) {
                back_off(opened.error());
                continue;
            }
            spdlog::info("tavrik::live: Live connection open vault={}", host->vault_name());
            {
                std::lock_guard g(host->state_lock());
                for (auto& [id, page] : pages_) page.join_sent = page.joined = false;
            }
            socket = std::move(*opened);
            unheard = true;
            idle = false;
            continue;
        }
        std::vector<Outgoing> sending;
        {
            std::lock_guard g(host->state_lock());
            for (auto& [id, page] : pages_) {
                if (host->joinable(id) && !page.join_sent) {
                    sending.emplace_back(write_up(UpJoin{id, hex_encode(crdt::page_version(host->page_doc(id)))}));
                    page.join_sent = true;
                } else if (page.joined && page.pending_caret) {
                    auto [a, h] = std::move(*page.pending_caret);
                    page.pending_caret.reset();
                    sending.emplace_back(write_up(UpCaret{id, hex_encode(a), hex_encode(h)}));
                }
            }
            for (Outgoing& o : outbox_) sending.push_back(std::move(o));
            outbox_.clear();
        }
        for (const Outgoing& o : sending) {
            const bool sent = std::holds_alternative<std::string>(o) ? socket->send_text(std::get<std::string>(o))
                                                                      : socket->send_binary(std::get<Bytes>(o));
            if (!sent) {
                drop();
                break;
            }
        }
        if (!socket) continue;
        if (host->now() - last_ping > timings_.ping_every) {
            last_ping = host->now();
            if (!socket->ping()) {
                drop();
                continue;
            }
        }
        LiveRead got = socket->read();
        if (got.kind == LiveRead::Kind::Broken) {
            drop();
            continue;
        }
        // Any word from the server, a pong included: a change poll that failed goes again at once.
        if (got.kind != LiveRead::Kind::Nothing || got.ponged) host->heard_from_server();
        if (got.kind == LiveRead::Kind::Nothing) continue;
        if (unheard) {
            unheard = false;
            b = timings_.first_reconnect;
        }
        if (got.kind == LiveRead::Kind::Binary) {
            const auto* data = reinterpret_cast<const std::uint8_t*>(got.bytes.data());
            std::optional<UpdateFrame> frame = decode_update_frame({data, got.bytes.size()});
            if (!frame) continue;
            bool taken = false;
            {
                std::lock_guard g(host->state_lock());
                if (auto it = pages_.find(frame->page); it != pages_.end()) {
                    it->second.incoming.push_back(std::move(frame->update));
                    taken = true;
                }
            }
            if (taken) host->wake_ui();
            continue;
        }
        Result<Down> message = read_down(got.bytes);
        if (!message) continue;
        bool close_now = false;
        {
            std::lock_guard g(host->state_lock());
            handle_down(*host, std::move(*message), close_now);
        }
        host->wake_ui();
        if (close_now) drop();
    }
    {
        std::lock_guard g(host->state_lock());
        for (auto& [id, page] : pages_) {
            page.join_sent = page.joined = false;
            page.carets.clear();
        }
    }
    host->keep_docs();
    live_running.store(false, std::memory_order_release);
    socket.reset();
}

}  // namespace

std::vector<RemoteEdit> live_text_changes(std::string_view before, std::string_view after,
                                          LiveClock::time_point deadline) {
    // The common ends, found on the bytes and kept on character boundaries, are equal runs of
    // their own: the difference works on the middle only.
    const auto [head, tail] = common_utf8_ends(before, after);
    const std::string_view old_mid = before.substr(head, before.size() - head - tail);
    const std::string_view new_mid = after.substr(head, after.size() - head - tail);

    std::size_t head_chars = 0;
    for (std::size_t i = 0; i < head;) {
        (void)next_utf8(before, i);
        ++head_chars;
    }
    std::vector<std::uint32_t> a, b;
    std::vector<std::size_t> b_bytes;  // byte offset of each character of the new middle, and its end
    a.reserve(old_mid.size());
    b.reserve(new_mid.size());
    b_bytes.reserve(new_mid.size() + 1);
    for (std::size_t i = 0; i < old_mid.size();) a.push_back(next_utf8(old_mid, i));
    for (std::size_t i = 0; i < new_mid.size();) {
        b_bytes.push_back(i);
        b.push_back(next_utf8(new_mid, i));
    }
    b_bytes.push_back(new_mid.size());
    const std::vector<DiffRun> runs = diff_sequences(a, b, deadline);
    std::vector<RemoteEdit> out;
    std::size_t at_a = 0, at_b = 0;
    for (const DiffRun& run : runs) {
        if (run.kind == DiffKind::Equal) {
            at_a += run.count;
            at_b += run.count;
            continue;
        }
        RemoteEdit edit{CharIdx(head_chars + at_a), CharIdx(head_chars + at_a), {}};
        if (run.kind == DiffKind::Delete) {
            at_a += run.count;
            edit.to = CharIdx(head_chars + at_a);
        } else {
            edit.text = std::string(new_mid.substr(b_bytes[at_b], b_bytes[at_b + run.count] - b_bytes[at_b]));
            at_b += run.count;
        }
        if (!out.empty() && out.back().to == edit.from) {
            out.back().to = edit.to;
            out.back().text += edit.text;
        } else {
            out.push_back(std::move(edit));
        }
    }
    return out;
}

std::string merge_own_edits(std::string_view base, std::string_view mine, std::string_view theirs,
                            const std::vector<std::string>& stamp_keys, LiveClock::time_point deadline) {
    const std::vector<std::pair<std::size_t, std::size_t>> spans = stamp_line_spans(base, stamp_keys);
    struct Side {
        const ByteEdit* edit;
        bool mine;
    };
    const std::vector<ByteEdit> m = widen_to_spans(byte_edits(base, mine, deadline), base, spans);
    const std::vector<ByteEdit> t = widen_to_spans(byte_edits(base, theirs, deadline), base, spans);
    std::vector<Side> all;
    for (const ByteEdit& e : t) all.push_back({&e, false});
    for (const ByteEdit& e : m) all.push_back({&e, true});
    // An insertion sorts before a change that starts where it is: it goes before that change.
    std::stable_sort(all.begin(), all.end(), [](const Side& a, const Side& b) {
        return std::pair(a.edit->from, a.edit->to) < std::pair(b.edit->from, b.edit->to);
    });
    // The base's part [from, to) with one side's edits in it made.
    const auto version = [&](std::size_t from, std::size_t to, std::span<const Side> group, bool of_mine) {
        std::string out;
        std::size_t at = from;
        for (const Side& s : group) {
            if (s.mine != of_mine) continue;
            out.append(base.substr(at, s.edit->from - at));
            out += s.edit->text;
            at = s.edit->to;
        }
        out.append(base.substr(at, to - at));
        return out;
    };
    std::string out;
    out.reserve(theirs.size() + mine.size());
    std::size_t at = 0;
    for (std::size_t i = 0; i < all.size();) {
        // Edits of the two sides that overlap, or insert at one place, make one group.
        const std::size_t first = i++;
        const std::size_t from = all[first].edit->from;
        std::size_t to = all[first].edit->to;
        bool both = false;
        for (; i < all.size(); ++i) {
            const ByteEdit& e = *all[i].edit;
            const bool at_one_place = e.from == to && e.to == to &&
                                      std::any_of(all.begin() + first, all.begin() + i, [&](const Side& s) {
                                          return s.mine != all[i].mine && s.edit->from == to && s.edit->to == to;
                                      });
            if (e.from >= to && !at_one_place) break;
            to = std::max(to, e.to);
            both = true;
        }
        const std::span<const Side> group(all.begin() + first, all.begin() + i);
        out.append(base.substr(at, from - at));
        const std::string theirs_part = version(from, to, group, false);
        const std::string mine_part = version(from, to, group, true);
        if (!both) {
            out += all[first].mine ? mine_part : theirs_part;
        } else {
            // Both changed the same place: theirs, then mine unless theirs holds it already
            // (this editor's typing that reached the document some other way). Deletions of
            // either there are not made, so no one's words go.
            out += theirs_part;
            if (theirs_part.find(mine_part) == std::string::npos) out += mine_part;
        }
        at = to;
    }
    out.append(base.substr(at));
    return out;
}

std::shared_ptr<LivePages> make_live_pages(std::weak_ptr<LiveHost> host, LiveTimings timings) {
    return std::make_shared<Live>(std::move(host), std::move(timings));
}

}  // namespace tavrik::remote

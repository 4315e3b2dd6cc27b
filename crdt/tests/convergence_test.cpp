// Three of our documents and three yjs documents edit one page at random, the yjs ones cutting
// surrogate pairs on purpose. Deliveries are partitioned, delayed, duplicated and reordered;
// after a final exchange all six texts are equal.

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <random>

#include "crdt/page_doc.h"
#include "crdt/tests/yjs_peer.h"
#include "shared/utf8.h"

namespace tavrik::crdt {
namespace {

using testing::Bytes;
using testing::YjsPeer;

constexpr int kOurs = 3;
constexpr int kPeers = 6;  // 0-2 ours, 3-5 yjs

struct Delivery {
    int to;
    int due;
    Bytes update;
};

const char* const kPieces[] = {"a", "bc", "😀", "é", "日本", "\r\n", " ", "xyz", "🎉🎉", "e\u0301"};

std::string random_piece(std::mt19937& rng) {
    std::string s;
    const int n = 1 + static_cast<int>(rng() % 3);
    for (int k = 0; k < n; ++k) s += kPieces[rng() % std::size(kPieces)];
    return s;
}

// An edit of our text at character positions.
std::string edited(const std::string& text, std::mt19937& rng) {
    const std::size_t chars = utf8_char_count(text);
    const std::size_t at = chars ? rng() % (chars + 1) : 0;
    const std::size_t byte = utf8_byte_of_char(text, at);
    if (chars > 0 && rng() % 3 == 0) {
        const std::size_t len = 1 + rng() % std::min<std::size_t>(4, chars - std::min(at, chars - 1));
        const std::size_t from = utf8_byte_of_char(text, std::min(at, chars - 1));
        const std::size_t to = utf8_byte_of_char(text, std::min(chars, std::min(at, chars - 1) + len));
        return text.substr(0, from) + (rng() % 2 ? random_piece(rng) : "") + text.substr(to);
    }
    return text.substr(0, byte) + random_piece(rng) + text.substr(byte);
}

void run_convergence(YjsPeer& peer, unsigned seed, int steps) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::printf("convergence seed %u, %d steps\n", seed, steps);
    std::mt19937 rng(seed);
    const int base = static_cast<int>(seed % 100000) * 10;
    std::vector<PageDoc> ours;
    for (int k = 0; k < kOurs; ++k) ours.push_back(new_page_doc());
    for (int k = 0; k < kPeers - kOurs; ++k) peer.new_doc(base + k, 10 + k + seed % 7 * 3);
    std::vector<Delivery> queue;
    std::vector<bool> cut_off(kPeers, false);

    auto apply = [&](int to, const Bytes& update) {
        if (to < kOurs) {
            EXPECT_TRUE(import_update(ours[to], update).ok());
        } else {
            EXPECT_TRUE(peer.apply(base + to - kOurs, update));
        }
    };
    auto send = [&](int from, const Bytes& update, int now) {
        if (update.empty()) return;
        for (int to = 0; to < kPeers; ++to) {
            if (to == from) continue;
            const int copies = rng() % 8 == 0 ? 2 : 1;
            for (int c = 0; c < copies; ++c) queue.push_back({to, now + static_cast<int>(rng() % 6), update});
        }
    };

    for (int now = 0; now < steps; ++now) {
        if (rng() % 10 == 0) {
            const int who = static_cast<int>(rng() % kPeers);
            cut_off[who] = !cut_off[who];
        }
        const int who = static_cast<int>(rng() % kPeers);
        if (who < kOurs) {
            const Bytes before = page_version(ours[who]);
            replace_page_text(ours[who], edited(page_text(ours[who]), rng));
            send(who, export_since(ours[who], before), now);
        } else {
            const int doc = base + who - kOurs;
            const std::size_t units = peer.length(doc);
            // Any unit index: inside surrogate pairs too.
            if (units > 0 && rng() % 3 == 0) {
                const std::size_t at = rng() % units;
                send(who, peer.erase(doc, at, 1 + rng() % std::min<std::size_t>(3, units - at)), now);
            } else {
                send(who, peer.insert(doc, units ? rng() % (units + 1) : 0, random_piece(rng)), now);
            }
        }
        std::shuffle(queue.begin(), queue.end(), rng);
        std::vector<Delivery> later;
        for (Delivery& d : queue) {
            if (d.due <= now && !cut_off[d.to] && rng() % 2) apply(d.to, d.update);
            else later.push_back(std::move(d));
        }
        queue = std::move(later);
    }
    for (const Delivery& d : queue) apply(d.to, d.update);
    std::vector<Bytes> snapshots;
    for (int k = 0; k < kPeers; ++k) {
        snapshots.push_back(k < kOurs ? page_snapshot(ours[k]) : peer.export_since(base + k - kOurs));
    }
    for (int to = 0; to < kPeers; ++to) {
        for (int from = 0; from < kPeers; ++from) {
            if (from != to) apply(to, snapshots[from]);
        }
    }
    const std::string text = page_text(ours[0]);
    for (int k = 0; k < kPeers; ++k) {
        EXPECT_EQ(k < kOurs ? page_text(ours[k]) : peer.text(base + k - kOurs), text) << "peer " << k;
        EXPECT_EQ(k < kOurs ? page_version(ours[k]) : peer.version(base + k - kOurs), page_version(ours[0]))
            << "peer " << k;
    }
}

TEST(CrdtConvergence, FixedSeeds) {
    YjsPeer peer;
    TAVRIK_START_YJS_PEER(peer);
    for (unsigned seed : {1u, 2u, 3u, 4u}) run_convergence(peer, seed, 120);
}

// The soak: TAVRIK_CRDT_SOAK_ITERATIONS rounds of fresh seeds (registered as crdt_tests.soak).
TEST(CrdtSoak, DISABLED_RandomSeeds) {
    YjsPeer peer;
    TAVRIK_START_YJS_PEER(peer);
    const char* env = std::getenv("TAVRIK_CRDT_SOAK_ITERATIONS");
    const int rounds = env ? std::atoi(env) : 20;
    const unsigned first = std::random_device{}();
    for (int r = 0; r < rounds && !HasFailure(); ++r) run_convergence(peer, first + static_cast<unsigned>(r), 300);
}

}  // namespace
}  // namespace tavrik::crdt

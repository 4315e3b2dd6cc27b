#include "shared/sip_hash.h"

#include <gtest/gtest.h>

namespace tavrik {
namespace {

TEST(SipHash, ReferenceVectors) {
    // SipHash-2-4 reference vectors, key 00..0f, messages 00, 00 01, ... (first bytes).
    std::uint64_t k0 = 0x0706050403020100ull, k1 = 0x0f0e0d0c0b0a0908ull;
    std::string msg;
    EXPECT_EQ(sip_hash(msg, k0, k1, 2, 4), 0x726fdb47dd0e0e31ull);
    msg.push_back('\0');
    EXPECT_EQ(sip_hash(msg, k0, k1, 2, 4), 0x74f839c593dc67fdull);
    for (int i = 1; i < 15; ++i) msg.push_back(static_cast<char>(i));
    EXPECT_EQ(sip_hash(msg, k0, k1, 2, 4), 0xa129ca6149be45e5ull);
    SipHasher13 a, b;
    a.bytes("ab");
    b.u8('a');
    b.u8('b');
    EXPECT_EQ(a.finish(), b.finish());
}

TEST(SipHash, KeyedWriterHashesWithItsKey) {
    SipHasher13 keyed(1, 2), unkeyed;
    keyed.u64(7);
    unkeyed.u64(7);
    EXPECT_EQ(keyed.finish(), sip_hash(std::string("\x07\0\0\0\0\0\0\0", 8), 1, 2, 1, 3));
    EXPECT_NE(keyed.finish(), unkeyed.finish());
}

}  // namespace
}  // namespace tavrik

// Memory of the parser on huge blocks: the peak of live heap bytes while every event is pulled
// stays a small multiple of the input. Bytes are counted by replacing the global allocator in
// this test program.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "core/commonmark/event.h"
#include "core/commonmark/tests/commonmark_test_util.h"

namespace {

std::size_t g_live = 0;
std::size_t g_peak = 0;

// Each block carries its size in front, so that delete knows what it frees.
constexpr std::size_t kHeader = alignof(std::max_align_t);

void* counted_alloc(std::size_t n) {
    auto* p = static_cast<unsigned char*>(std::malloc(n + kHeader));
    if (!p) throw std::bad_alloc();
    *reinterpret_cast<std::size_t*>(p) = n;
    g_live += n;
    if (g_live > g_peak) g_peak = g_live;
    return p + kHeader;
}

void counted_free(void* q) {
    if (!q) return;
    auto* p = static_cast<unsigned char*>(q) - kHeader;
    g_live -= *reinterpret_cast<std::size_t*>(p);
    std::free(p);
}

}  // namespace

void* operator new(std::size_t n) {
    return counted_alloc(n);
}
void* operator new[](std::size_t n) {
    return counted_alloc(n);
}
void operator delete(void* p) noexcept {
    counted_free(p);
}
void operator delete[](void* p) noexcept {
    counted_free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    counted_free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    counted_free(p);
}

namespace cm = tavrik::commonmark;

namespace {

using tavrik::commonmark::test::repeat;

// Peak bytes held by the parser while all events of `input` are pulled one by one.
std::size_t parse_peak(const std::string& input, std::size_t* events) {
    *events = 0;
    std::size_t base = g_live;
    g_peak = g_live;
    {
        cm::Parser p(input, cm::Options{true, true, true, true, true, true});
        cm::Event e;
        while (p.next(e)) ++*events;
    }
    return g_peak - base;
}

}  // namespace

TEST(CommonMarkMemory, PeakStaysASmallMultipleOfTheInput) {
    struct Shape {
        const char* name;
        std::string input;
        std::size_t min_events;  // the shape really is parsed
        std::size_t factor;      // allowed peak per input byte
    };
    const std::vector<Shape> shapes = {
        {"wide header over one-cell rows",
         repeat("|a", 300) + "|\n" + repeat("|-", 300) + "|\n" + repeat("x\n", 30000), 60000, 20},
        {"one-line paragraph with inline markup", repeat("word *em* `c` [l](u) ", 20000), 100000,
         20},
        {"emphasis openers without spaces", repeat("*a", 20000), 20000, 20},
        {"long code block", "```\n" + repeat("x\n", 50000) + "```\n", 50000, 20},
        // Every block keeps a record of some eighty bytes until the end; still, the events
        // of the document are never held at once (that alone would be ~270 bytes per event).
        {"many tiny paragraphs", repeat("a\n\n", 30000), 90000, 100},
    };
    for (const Shape& s : shapes) {
        std::size_t events = 0;
        std::size_t peak = parse_peak(s.input, &events);
        EXPECT_GE(events, s.min_events) << s.name;
        EXPECT_LE(peak, s.factor * s.input.size())
            << s.name << ": " << peak << " bytes for " << s.input.size() << " input bytes";
    }
}

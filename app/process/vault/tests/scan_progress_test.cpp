#include "app/process/vault/switch_vault.h"

#include <gtest/gtest.h>

namespace tavrik {
namespace {

// The status line of a long scan: an ellipsis until the notes are listed, then the whole share
// looked at, never 100% before the scan has landed.
TEST(ScanProgressText, SaysHowFarTheScanHasCome) {
    struct Case {
        bool reads_all;
        std::size_t notes, looked_at;
        const char* text;
    };
    const Case cases[] = {
        {false, 0, 0, "Looking for changes in your notes\u2026"},
        {false, 1'000'000, 0, "Looking for changes in your notes: 0%"},
        {false, 1'000'000, 454'999, "Looking for changes in your notes: 45%"},
        {false, 1'000'000, 1'000'000, "Looking for changes in your notes: 99%"},
        {true, 0, 0, "Reading your notes\u2026"},
        {true, 200, 101, "Reading your notes: 50%"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(scan_progress_text(c.reads_all, c.notes, c.looked_at), c.text);
    }
}

}  // namespace
}  // namespace tavrik

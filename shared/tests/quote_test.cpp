#include "shared/quote.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace tavrik {
namespace {

std::string quoted(std::string_view text, ControlEscape control, bool escape_high = false) {
    std::string out;
    append_escaped_quoted(out, text, control, escape_high);
    return out;
}

// Scripts' debug forms use Hex (byte strings with escape_high); the plugin manifest's
// wrong-type messages use Braced. Each column is what that caller has always written.
TEST(EscapedQuoted, WritesEachCallersFormOfEveryEscape) {
    using namespace std::string_view_literals;
    struct Case {
        std::string_view text;
        std::string_view hex;     // a script String
        std::string_view bytes;   // a script Bytes
        std::string_view braced;  // a manifest message
    };
    const Case cases[] = {
        {"", R"("")", R"("")", R"("")"},
        {"plain", R"("plain")", R"("plain")", R"("plain")"},
        {"say \"hi\"\\", R"("say \"hi\"\\")", R"("say \"hi\"\\")", R"("say \"hi\"\\")"},
        {"a\nb\rc\td", R"("a\nb\rc\td")", R"("a\nb\rc\td")", R"("a\nb\rc\td")"},
        {"\0"sv, R"("\0")", R"("\0")", R"("\0")"},
        {"\x01", R"("\x01")", R"("\x01")", R"("\u{1}")"},
        {"\x1b[0m", R"("\x1b[0m")", R"("\x1b[0m")", R"("\u{1b}[0m")"},
        {"\x10\x1f", R"("\x10\x1f")", R"("\x10\x1f")", R"("\u{10}\u{1f}")"},
        {"\x7f", R"("\x7f")", R"("\x7f")", R"("\u{7f}")"},
        {"caf\xc3\xa9", "\"caf\xc3\xa9\"", R"("caf\xc3\xa9")", "\"caf\xc3\xa9\""},
        {"\xff", "\"\xff\"", R"("\xff")", "\"\xff\""},
        {"~ ", R"("~ ")", R"("~ ")", R"("~ ")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        EXPECT_EQ(quoted(c.text, ControlEscape::Hex), c.hex);
        EXPECT_EQ(quoted(c.text, ControlEscape::Hex, true), c.bytes);
        EXPECT_EQ(quoted(c.text, ControlEscape::Braced), c.braced);
    }
}

TEST(EscapedQuoted, AppendsToWhatIsThere) {
    std::string out = "string ";
    append_escaped_quoted(out, "x", ControlEscape::Braced);
    EXPECT_EQ(out, "string \"x\"");
}

}  // namespace
}  // namespace tavrik

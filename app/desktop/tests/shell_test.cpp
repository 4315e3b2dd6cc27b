// The desktop shell's checks: which addresses open at once, which files count as programs,
// and that the real shell refuses both before starting anything.
#include "app/desktop/shell.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "app/tests/app_test_util.h"

namespace tavrik {
namespace {

TEST(Shell, UrlSchemes) {
    const std::pair<const char*, bool> cases[] = {
        {"https://example.org", true}, {"zotero://x", true}, {"ab:c", true}, {"a:b", false},
        {"1a:b", false},               {"ab:", false},       {"no scheme", false},
        {"C:\\x", false},              {"with space:x", false}};
    for (auto [text, scheme] : cases) EXPECT_EQ(has_url_scheme(text), scheme) << text;
    EXPECT_TRUE(is_web_or_mail("HTTPS://x"));
    EXPECT_TRUE(is_web_or_mail("mailto:a@b"));
    EXPECT_FALSE(is_web_or_mail("file:///etc/passwd"));
    EXPECT_FALSE(is_web_or_mail("javascript:alert(1)"));
}

TEST(Shell, ProgramFiles) {
    for (const char* name : {"a.sh", "A.EXE", "x.AppImage", "tool.desktop", "s.ps1", "p.py", "j.jar", "b.bat"})
        EXPECT_TRUE(is_program_file(name)) << name;
    for (const char* name : {"a.md", "x.png", "sh", ".sh", "data.csv", "archive.tar.gz"})
        EXPECT_FALSE(is_program_file(name)) << name;
}

TEST(Shell, TheSystemShellRefusesBeforeStartingAnything) {
    std::shared_ptr<Shell> shell = system_shell();
    EXPECT_FALSE(shell->open_url("file:///etc/passwd"));
    EXPECT_FALSE(shell->open_url("-e foo"));
    const std::filesystem::path dir = testing_app::make_temp_dir("tavrik-shell");
    testing_app::write_file(dir / "run", "#!/bin/sh\n");
    ::chmod((dir / "run").c_str(), 0755);
    testing_app::write_file(dir / "setup.sh", "echo\n");
    EXPECT_FALSE(shell->open_file(dir / "run", false));
    EXPECT_FALSE(shell->open_file(dir / "setup.sh", false));
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace tavrik

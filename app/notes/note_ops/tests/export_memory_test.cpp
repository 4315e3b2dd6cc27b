// An export runs on the UI thread: one that can't allocate ends with its error shown, writes
// nothing where the person would have picked, and the program goes on.
#include <gtest/gtest.h>

#include <atomic>
#include <new>

#include "app/notes/note_ops/plain_export.h"
#include "app/notes/note_ops/tests/ops_vault.h"
#include "app/notes/note_ops/web_export.h"
#include "app/process/record/app.h"
#include "app/process/vault/tests/hooked_fs.h"
#include "app/tests/app_test_util.h"

namespace tavrik {
namespace {

using testing_app::make_temp_dir;
using testing_app::OpsVault;
using Files = std::map<std::string, std::string>;

std::size_t files_in(const std::filesystem::path& folder) {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder), {}));
}

TEST(ExportMemory, AnExportThatCantAllocateEndsWithItsErrorShown) {
    struct Case {
        const char* job;
        const char* failing_read;  // the vault file whose read runs out of memory
        void (*run)(App&, const std::filesystem::path&);
        const char* status;
        const char* written;  // the file the export makes once memory is there
    };
    const Case cases[] = {
        {"web page", "p.png", [](App& app, const std::filesystem::path& note) { export_web_page(app, note, false, 0); },
         "Couldn't export “Plan”: there wasn't enough memory", "Plan.html"},
        {"print", "p.png", [](App& app, const std::filesystem::path& note) { export_web_page(app, note, true, 0); },
         "Couldn't export “Plan”: there wasn't enough memory", nullptr},
        {"plain markdown", "Plan.md",
         [](App& app, const std::filesystem::path& note) { export_plain_markdown(app, note, 0); },
         "Couldn't export “Plan”: there wasn't enough memory", "Plan plain.md"},
        {"a copy", "Plan.md", [](App& app, const std::filesystem::path& note) { save_copy(app, note, 0); },
         "Couldn't save a copy of “Plan”: there wasn't enough memory", "Plan copy.md"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.job);
        OpsVault v(Files{{"Plan.md", "# Plan\n\nText with ![[p.png]]\n"}, {"p.png", "PNGDATA"}});
        auto fs = std::make_shared<testing_app::HookedFs>(v.root);
        auto failing = std::make_shared<std::atomic<bool>>(true);
        fs->before_read = [failing, name = std::string(c.failing_read)](std::string_view path) {
            if (*failing && path == name) throw std::bad_alloc();
        };
        v.app.fs = fs;
        auto dialogs = std::make_shared<ScriptedDialogs>();
        v.app.dialogs = dialogs;
        const std::filesystem::path out = make_temp_dir("tavrik-export-memory");
        if (c.written) dialogs->answer({out / c.written});

        c.run(v.app, v.root / "Plan.md");
        EXPECT_EQ(v.app.status.text, c.status);
        EXPECT_TRUE(dialogs->requests().empty());
        EXPECT_TRUE(v.shell->calls().empty());
        EXPECT_EQ(files_in(out), 0u);
        EXPECT_EQ(testing_app::read_file(v.root / "Plan.md"), "# Plan\n\nText with ![[p.png]]\n");

        // The next export, with memory to spare, goes through.
        *failing = false;
        c.run(v.app, v.root / "Plan.md");
        if (c.written) {
            EXPECT_TRUE(std::filesystem::exists(out / c.written));
        } else {
            ASSERT_EQ(v.shell->calls().size(), 1u);
            std::filesystem::remove_all(std::filesystem::path(v.shell->calls()[0].target).parent_path());
        }
        std::filesystem::remove_all(out);
    }
}

}  // namespace
}  // namespace tavrik

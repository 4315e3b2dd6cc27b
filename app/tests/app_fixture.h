#pragma once
// The application built in the headless harness on a small vault, with one frame at a time.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "app/frame/stages/update.h"
#include "app/process/record/app.h"
#include "app/launch/startup/app_new.h"
#include "app/tests/app_test_util.h"
#include "app/process/timing_seam.h"
#include "app/process/vault/startup_index.h"
#include "core/vault/state_writer.h"
#include "ui/kit/harness/harness.h"

namespace tavrik {

struct AppFixture : ::testing::Test {
    testing_app::TempHomes homes;
    std::filesystem::path vault = homes.root / "vault";
    Harness h;
    std::unique_ptr<App> app;
    std::size_t steps_before = 0;  // this thread's start-up steps recorded before the test

    void SetUp() override {
        reset_startup_index_for_tests();
        steps_before = startup_steps().size();
        testing_app::write_file(vault / "Welcome.md", "# Welcome\n\nHello #start\n");
        testing_app::write_file(vault / "Projects" / "Plan.md", "# Plan\n\n- [ ] one #work\n");
    }
    // The application closes first, then every write it queued runs (closing writes the
    // session and the vault's state): no write outlives the test, into folders removed.
    void TearDown() override {
        app.reset();
        wait_for_state_writes();
        set_span_observer(nullptr);
    }

    void build(RunOptions options = {}) {
        if (!options.vault) options.vault = vault;
        app = make_app(h.gui(), options);
        app->settings.welcome_seen = true;  // the welcome tour stays closed
    }
    WindowFrame run_frame(WindowFacts facts = focused_facts()) {
        WindowFrame frame;
        frame.facts = facts;
        h.frame([&] { update(*app, h.gui(), frame); });
        return frame;
    }
    // Runs frames until the rescan that gaining the focus started has been taken in.
    void settle() {
        run_frame();
        for (int i = 0; i < 500 && app->scan_rx; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            run_frame();
        }
        ASSERT_FALSE(app->scan_rx);
    }
    static WindowFacts focused_facts() {
        WindowFacts f;
        f.focused = true;
        f.inner_size = ImVec2(800, 600);
        f.outer_position = ImVec2(10, 20);
        f.on_monitor = true;
        return f;
    }
};


}  // namespace tavrik

#include "app/frame/stages/toolkit_memory.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include "app/process/counting_allocator.h"
#include "app/process/record/app.h"
#include "shared/fault_seam.h"

namespace tavrik {
namespace {

TEST(ToolkitMemory, ARefusedToolkitRequestIsToldOnceOnTheStatusLine) {
    install_counting_allocator();
    App app;
    (void)toolkit_ran_short(app, 1.0);
    app.status.text.reset();
    EXPECT_FALSE(toolkit_ran_short(app, 2.0));
    EXPECT_FALSE(app.status.text);
    arm_fault(FaultSite::toolkit_memory, Fault::out_of_memory);
    void* block = ImGui::MemAlloc(256);
    disarm_faults();
    ASSERT_NE(block, nullptr);
    ImGui::MemFree(block);
    EXPECT_TRUE(toolkit_ran_short(app, 3.0));
    EXPECT_EQ(app.status.text, "Couldn't draw the whole window: there wasn't enough memory");
    EXPECT_FALSE(toolkit_ran_short(app, 4.0));
}

}  // namespace
}  // namespace tavrik

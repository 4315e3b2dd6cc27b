#pragma once
// The application as the window layer drives it: the frame update, the exit hook, the clear
// colour and the raw-input hook, over one App record.

#include <array>
#include <memory>

#include "app/process/record/app.h"
#include "ui/kit/window/window_app.h"

namespace tavrik {

// Transparent when the window was made see-through, else the theme's background, each 8-bit
// channel divided by 255.
std::array<float, 4> clear_color(const App& app);

class AppWindow final : public WindowApp {
public:
    explicit AppWindow(std::unique_ptr<App> app) : app_(std::move(app)) {}
    void update(GuiContext& gui, WindowFrame& frame) override;
    void on_exit() override;
    std::array<float, 4> clear_color() const override;
    void raw_input_hook(GuiContext& gui, RawInput& input) override;

    App& app() { return *app_; }

private:
    std::unique_ptr<App> app_;
    bool quit_on_signal_ = false;  // a log-out asked for this quit
};

}  // namespace tavrik

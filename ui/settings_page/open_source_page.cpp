// The Open source page: credits the components compiled into the program.

#include "ui/paint/icon_names.h"
#include "ui/settings_page/builtin_pages.h"
#include "ui/widgets/kit_support.h"
#include "ui/widgets/labels.h"

namespace tavrik {
namespace {

class OpenSourcePage final : public SettingsPage {
public:
    std::string id() const override { return "open-source"; }
    std::string title() const override { return "Open source"; }
    Icon icon() const override { return builtin_icon("info").value_or(Icon{}); }
    bool is_secondary() const override { return true; }
    void ui(SettingsPageContext& context) override {
        hint_text(context.kit(), "The component list isn't in this build.", context.theme.text_faint, Icon{});
    }
};

}  // namespace

std::unique_ptr<SettingsPage> make_open_source_page() { return std::make_unique<OpenSourcePage>(); }

}  // namespace tavrik

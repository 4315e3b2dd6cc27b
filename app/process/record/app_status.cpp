#include "app/process/record/app.h"

namespace tavrik {

void set_status(App& app, std::string text, double now) { set_status_line(app.status, std::move(text), now); }

void set_status_str(App& app, std::string_view text, double now) {
    set_status_line(app.status, std::string(text), now);
}

}  // namespace tavrik

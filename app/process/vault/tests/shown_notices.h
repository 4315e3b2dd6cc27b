#pragma once
// The notices posted so far, as the notice cards would show them (aged at time 0).

#include <vector>

#include "app/process/record/app.h"

namespace tavrik::testing_app {

inline std::vector<Notice> shown_notices(App& app) {
    age_notices(app.notices, 0.0);
    std::vector<Notice> out;
    for (const ShownNotice& shown : app.notices.shown) out.push_back(shown.notice);
    return out;
}

}  // namespace tavrik::testing_app

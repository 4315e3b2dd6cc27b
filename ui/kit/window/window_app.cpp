#include "ui/kit/window/window_app.h"

#include <algorithm>

namespace tavrik {

bool WindowFrame::requested(WindowRequest::Kind kind) const {
    return std::any_of(requests.begin(), requests.end(), [&](const WindowRequest& r) { return r.kind == kind; });
}

}  // namespace tavrik

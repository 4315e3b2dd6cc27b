#include "app/process/record/app.h"

namespace tavrik {

App::App() = default;

// Workers that outlive the record wake nothing.
App::~App() {
    if (waker) waker->detach();
}

}  // namespace tavrik

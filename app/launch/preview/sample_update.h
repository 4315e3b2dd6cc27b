#pragma once
// A preview's sample update: three channels and a build ready, announced as a real one is. It
// stays a sample: nothing is downloaded, no look runs and nothing is swapped in.

namespace tavrik {

struct App;

void fill_demo_updates(App& app);

}  // namespace tavrik

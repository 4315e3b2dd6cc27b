#pragma once

namespace tavrik {

// The checkout the benchmarks were configured in, where their data lives. Compiled into one
// small generated file, so that no other object depends on the checkout's path.
const char* bench_source_dir();

}  // namespace tavrik

#pragma once

namespace tavrik {
inline constexpr const char* kVersion = "0.2.2-beta.8";
}

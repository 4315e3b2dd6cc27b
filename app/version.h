#pragma once

namespace tavrik {
inline constexpr const char* kVersion = "0.1.0";
}

#pragma once
// The formula renderers follow the setting draw_math: when it differs from the value last
// applied (so at the first frame and after each change) both are registered with the diagram
// registry while it is on and removed while it is off.

namespace tavrik {

struct App;

void follow_math_renderers(App& app);

}  // namespace tavrik

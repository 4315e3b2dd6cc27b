#include "app/frame/stages/absent_stages.h"

namespace tavrik {

void hand_over_grants(App&) {}
void follow_math_renderers(App&) {}

}  // namespace tavrik

#include "app/frame/stages/absent_stages.h"

namespace tavrik {

void follow_sound(App&) {}
void follow_media_player(App&) {}
void hand_over_grants(App&) {}
void follow_math_renderers(App&) {}

}  // namespace tavrik

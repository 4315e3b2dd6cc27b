#include "app/frame/stages/absent_stages.h"

namespace tavrik {

void hand_over_grants(App&) {}

}  // namespace tavrik

#include "ui/kit/paint/icon_pack.h"

namespace tavrik {

IconPack builtin_icon_pack() { return IconPack{}; }

}  // namespace tavrik

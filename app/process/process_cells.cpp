#include "app/process/process_cells.h"

namespace tavrik {

SetOnce<bool>& see_through_flag() {
    static SetOnce<bool> cell;
    return cell;
}

SetOnce<std::string>& renderer_label() {
    static SetOnce<std::string> cell;
    return cell;
}

SetOnce<TimingClock::time_point>& app_built_instant() {
    static SetOnce<TimingClock::time_point> cell;
    return cell;
}

SetOnce<TimingClock::time_point>& quit_instant() {
    static SetOnce<TimingClock::time_point> cell;
    return cell;
}

}  // namespace tavrik

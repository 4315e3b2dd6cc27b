#include "app/settings_stub/settings.h"

namespace tavrik {

Settings load_settings() { return Settings{}; }

AppSession read_session_file() { return AppSession{}; }

}  // namespace tavrik

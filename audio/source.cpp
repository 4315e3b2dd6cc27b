#include "audio/source.h"

#include <string>

namespace tavrik::audio {

Result<void> Source::seek(std::chrono::milliseconds) { return cannot_seek("this sound"); }

Error Source::cannot_seek(std::string_view type) { return make_error(std::string(type) + " can't seek"); }

}  // namespace tavrik::audio

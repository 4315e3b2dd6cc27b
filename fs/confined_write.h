#pragma once
// The one confined write of a vault file: on a vault of real files the path is proven to
// stay inside the vault (no link on the way, the target included) and the write is atomic;
// on any other vault it goes through the Fs. Note saves and state-file jobs both use it.
// A vault folder that is gone (moved away or deleted) is not made again.

#include <string_view>

#include "fs/fs.h"

namespace tavrik {

FsResult<void> write_confined(Fs& fs, std::string_view path, std::string_view bytes);
FsResult<void> append_confined(Fs& fs, std::string_view path, std::string_view bytes);

}  // namespace tavrik

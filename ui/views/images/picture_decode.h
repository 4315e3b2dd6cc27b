#pragma once
// One vault file to display-ready frames, on a decode worker: boards and drawings by their
// extension, AVIF by its "ftyp" box or extension, every other picture by its content. Reads go
// through `Fs`, so pictures in an encrypted or in-memory vault decode the same way.

#include <optional>
#include <string_view>

#include "ui/views/images/picture_codecs.h"
#include "ui/views/images/picture_frame.h"

namespace tavrik {

class Fs;

// The width and height the picture's header states, within the limits; none for anything
// else (unknown formats, boards, drawings, AVIF).
std::optional<PictureSize> probe_picture_size(Fs& fs, std::string_view path);

// Never fails otherwise: every problem is a `Failed` with its fixed text.
DecodedPicture decode_picture_file(Fs& fs, std::string_view path);

// Whether the first bytes of a file are an ISO base-media "ftyp" box naming an AVIF brand.
bool is_avif_head(std::span<const std::uint8_t> head);

}  // namespace tavrik

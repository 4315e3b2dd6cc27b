#pragma once
// The messages between the PDF worker and tavrik-pdf-helper, one byte stream each way, values
// in the machine's own byte order (both ends run on the same computer).
//
//   open:  op_open, slot u32, length u64, the file's bytes
//          -> open_ok, page count u32, (width f32, height f32) per page in points as shown
//             (turned pages already swapped); or open_locked / open_unreadable / open_no_pages
//   draw:  op_draw, slot u32, page u32, scale f64, width u32, height u32
//          -> draw_ok, width × height RGBA pixels, opaque on white; or draw_failed
//   close: op_close, slot u32 (no answer)

#include <cstdint>

namespace tavrik::pdf_protocol {

inline constexpr std::uint8_t op_open = 'O';
inline constexpr std::uint8_t op_draw = 'D';
inline constexpr std::uint8_t op_close = 'C';

inline constexpr std::uint8_t open_ok = 0;
inline constexpr std::uint8_t open_locked = 1;
inline constexpr std::uint8_t open_unreadable = 2;
inline constexpr std::uint8_t open_no_pages = 3;

inline constexpr std::uint8_t draw_ok = 0;
inline constexpr std::uint8_t draw_failed = 1;

inline constexpr std::uint64_t largest_document = 536'870'912;
inline constexpr std::uint32_t largest_side = 65'535;

}  // namespace tavrik::pdf_protocol

//! Zig sample
const std = @import("std");
const Allocator = std.mem.Allocator;

/// A point.
pub const Point = struct {
    x: i32,
    y: i32 = 0,

    pub fn add(self: Point, other: Point) Point {
        return .{ .x = self.x + other.x, .y = self.y + other.y };
    }
};

const Color = enum(u8) { red, green = 2, blue };

fn fib(n: u64) u64 {
    if (n < 2) return n;
    return fib(n - 1) + fib(n - 2);
}

pub fn main() !void {
    var gpa = std.heap.GeneralPurposeAllocator(.{}){};
    defer _ = gpa.deinit();
    const list = [_]u8{ 1, 2, 3 };
    for (list, 0..) |item, i| {
        std.debug.print("{d} {d}\n", .{ item, i });
    }
    var x: ?u32 = null;
    x = 0x1F;
    while (x) |v| : (x = null) { _ = v; break; }
    const s = "text\n";
    const c = 'c';
    errdefer unreachable;
    _ = switch (Color.red) { .red => s, else => undefined };
    _ = c;
    try std.testing.expect(true);
}

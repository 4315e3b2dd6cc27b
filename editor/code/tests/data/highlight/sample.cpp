// C++ sample
#include <vector>
#include <memory>
namespace app::detail {
template <typename T, int N = 3>
class Box final : public Base<T> {
public:
    explicit Box(T v) noexcept : value_(std::move(v)) {}
    ~Box() override = default;
    [[nodiscard]] constexpr const T& get() const& { return value_; }
    auto operator<=>(const Box&) const = default;
    static inline int count = 0;
private:
    T value_;
    mutable std::unique_ptr<int[]> data_{nullptr};
};
}  // namespace app::detail

using Int = long long;
enum class Mode : unsigned char { Fast, Slow };

int main() {
    auto lambda = [&, x = 1](auto&& y) mutable -> int { return x + y; };
    std::vector<int> v{1, 2, 3};
    for (const auto& item : v) { if constexpr (sizeof(item) > 4) continue; }
    try { throw std::runtime_error("bad"); } catch (const std::exception& e) { delete new int(5); }
    static_assert(true, "msg");
    co_return_like: return lambda(R"raw(text)raw"[0]) + this_is_fine::value<Int>;
}

#pragma once
// The hand-over between a remote vault's sync and live editing of its pages: the pages the
// editors have open, and the server's updates for a page open live, which the live layer
// merges into the editor instead of the pull writing the file. Live editing fills this; its
// stand-in takes nothing and logs once that live editing isn't in this build.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace tavrik::remote {

class LivePages {
public:
    virtual ~LivePages() = default;
    virtual void page_opened(std::string_view path) = 0;
    virtual void page_closed(std::string_view path) = 0;
    // Whether the page open live takes the pulled update itself.
    virtual bool take_pulled(const std::string& page, std::span<const std::uint8_t> update) = 0;
};

std::shared_ptr<LivePages> live_pages_not_in_build();

}  // namespace tavrik::remote

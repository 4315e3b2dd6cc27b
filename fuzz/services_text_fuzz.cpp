// Hostile text through the services' text readers: templates (parse and fill), search
// queries and snippets, dates and date patterns, page titles, waypoints and the exported page.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/daily/daily_note.h"
#include "core/dates/dates.h"
#include "core/dates/time_pattern.h"
#include "core/export/html_page.h"
#include "core/link_title/page_title.h"
#include "core/search/search_run.h"
#include "core/templates/template_fill.h"
#include "core/waypoints/waypoint.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tavrik;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // The first line is a query or pattern, the rest a note.
    const std::size_t nl = text.find('\n');
    const std::string_view head = text.substr(0, nl);
    const std::string_view body =
        nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);

    TemplateContext context;
    context.date = {2024, 3, 5};
    const auto parts = parse_template(text);
    (void)template_questions(parts);
    (void)fill_template(parts, context, {"a"}, {std::string("b")});
    (void)strip_template_for(text);
    (void)template_folders(text);

    SearchIndex index;
    index.update_note("/v/note.md", body, false);
    (void)search_vault_on(index, std::string("/v"), head, 6, 2);

    (void)parse_date(text);
    (void)format_unix_time(1709649000, head);
    (void)parse_time_pattern(body, daily_pattern_to_strftime(head));
    (void)daily_note_name("Daily", head, {2024, 3, 5});
    (void)daily_note_date(body, "", head);

    (void)page_title(text, head);
    (void)markdown_link(head, body);
    (void)waypoint_update(text, "- [[A]]\n");

    NoExportResolver none;
    (void)render_html_page(head, body, none, false);
    return 0;
}

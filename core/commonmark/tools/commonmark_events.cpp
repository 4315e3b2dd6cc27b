// Reads Markdown on stdin and prints its events, one JSON object per line.
#include <nlohmann/json.hpp>

#include <iostream>

#include "core/commonmark/event.h"
#include "core/commonmark/tools/tool_options.h"

namespace cm = tavrik::commonmark;

namespace {

const char* kind_name(cm::EventKind k) {
    switch (k) {
        case cm::EventKind::Start:
            return "start";
        case cm::EventKind::End:
            return "end";
        case cm::EventKind::Text:
            return "text";
        case cm::EventKind::Code:
            return "code";
        case cm::EventKind::InlineMath:
            return "inline_math";
        case cm::EventKind::DisplayMath:
            return "display_math";
        case cm::EventKind::Html:
            return "html";
        case cm::EventKind::InlineHtml:
            return "inline_html";
        case cm::EventKind::FootnoteReference:
            return "footnote_reference";
        case cm::EventKind::SoftBreak:
            return "soft_break";
        case cm::EventKind::HardBreak:
            return "hard_break";
        case cm::EventKind::Rule:
            return "rule";
        case cm::EventKind::TaskListMarker:
            return "task_list_marker";
    }
    return "?";
}

const char* tag_name(cm::TagKind k) {
    switch (k) {
        case cm::TagKind::Paragraph:
            return "paragraph";
        case cm::TagKind::Heading:
            return "heading";
        case cm::TagKind::BlockQuote:
            return "block_quote";
        case cm::TagKind::CodeBlock:
            return "code_block";
        case cm::TagKind::HtmlBlock:
            return "html_block";
        case cm::TagKind::List:
            return "list";
        case cm::TagKind::Item:
            return "item";
        case cm::TagKind::FootnoteDefinition:
            return "footnote_definition";
        case cm::TagKind::Table:
            return "table";
        case cm::TagKind::TableHead:
            return "table_head";
        case cm::TagKind::TableRow:
            return "table_row";
        case cm::TagKind::TableCell:
            return "table_cell";
        case cm::TagKind::Emphasis:
            return "emphasis";
        case cm::TagKind::Strong:
            return "strong";
        case cm::TagKind::Strikethrough:
            return "strikethrough";
        case cm::TagKind::Link:
            return "link";
        case cm::TagKind::Image:
            return "image";
    }
    return "?";
}

const char* link_type_name(cm::LinkType t) {
    switch (t) {
        case cm::LinkType::Inline:
            return "inline";
        case cm::LinkType::Reference:
            return "reference";
        case cm::LinkType::ReferenceUnknown:
            return "reference_unknown";
        case cm::LinkType::Collapsed:
            return "collapsed";
        case cm::LinkType::CollapsedUnknown:
            return "collapsed_unknown";
        case cm::LinkType::Shortcut:
            return "shortcut";
        case cm::LinkType::ShortcutUnknown:
            return "shortcut_unknown";
        case cm::LinkType::Autolink:
            return "autolink";
        case cm::LinkType::Email:
            return "email";
        case cm::LinkType::WikiLink:
            return "wiki";
    }
    return "?";
}

const char* align_name(cm::Alignment a) {
    switch (a) {
        case cm::Alignment::None:
            return "none";
        case cm::Alignment::Left:
            return "left";
        case cm::Alignment::Center:
            return "center";
        case cm::Alignment::Right:
            return "right";
    }
    return "?";
}

}  // namespace

int main(int argc, char** argv) {
    cm::Options options;
    if (!cm::tools::parse_flags(argc, argv, &options)) return 2;
    cm::tools::StdinText input;
    std::ios::sync_with_stdio(false);
    cm::Parser parser(input.text(), options);
    cm::Event e;
    while (parser.next(e)) {
        nlohmann::json j;
        j["kind"] = kind_name(e.kind);
        j["range"] = {e.range.start, e.range.end};
        if (e.kind == cm::EventKind::Start || e.kind == cm::EventKind::End) {
            const cm::Tag& t = e.tag;
            j["tag"] = tag_name(t.kind);
            if (t.kind == cm::TagKind::Heading) j["level"] = t.level;
            if (t.kind == cm::TagKind::List && t.start) j["start"] = *t.start;
            if (t.kind == cm::TagKind::CodeBlock)
                j["fenced"] = t.code_kind == cm::CodeBlockKind::Fenced;
            if (t.kind == cm::TagKind::Link || t.kind == cm::TagKind::Image) {
                j["link_type"] = link_type_name(t.link_type);
                if (t.link_type == cm::LinkType::WikiLink) j["alias"] = t.has_alias;
            }
            if (e.kind == cm::EventKind::Start) {
                if (t.kind == cm::TagKind::CodeBlock && t.code_kind == cm::CodeBlockKind::Fenced)
                    j["info"] = t.info.str();
                if (t.kind == cm::TagKind::FootnoteDefinition) j["label"] = t.label.str();
                if (t.kind == cm::TagKind::Link || t.kind == cm::TagKind::Image) {
                    j["dest"] = t.dest.str();
                    j["title"] = t.title.str();
                    if (!t.id.empty()) j["id"] = t.id.str();
                }
                if (t.kind == cm::TagKind::Table) {
                    auto& a = j["alignments"] = nlohmann::json::array();
                    for (cm::Alignment al : t.alignments) a.push_back(align_name(al));
                }
            }
        } else if (e.kind == cm::EventKind::TaskListMarker) {
            j["checked"] = e.checked;
        } else if (e.kind != cm::EventKind::SoftBreak && e.kind != cm::EventKind::HardBreak &&
                   e.kind != cm::EventKind::Rule) {
            j["text"] = e.text.str();
        }
        std::cout << j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    }
    for (const cm::ReferenceDefinition& d : parser.reference_definitions()) {
        nlohmann::json j;
        j["kind"] = "definition";
        j["range"] = {d.span.start, d.span.end};
        j["label"] = d.label.str();
        j["dest"] = d.dest.str();
        j["title"] = d.title.str();
        std::cout << j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    }
    return 0;
}

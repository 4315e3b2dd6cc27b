#include "update/feed_records.h"

#include "shared/record_read.h"

namespace tavrik {
namespace {

const RecordForm<FeedArchive>& archive_form() {
    static const RecordForm<FeedArchive> form{"Archive",
                                              {record_field("url", &FeedArchive::url, json_text),
                                               record_field("sha256", &FeedArchive::sha256, json_text),
                                               record_field("size", &FeedArchive::size, json_u64)}};
    return form;
}

const RecordForm<FeedProgram>& program_form() {
    static const RecordForm<FeedProgram> form{"Program",
                                              {record_field("path", &FeedProgram::path, json_text),
                                               record_field("sha256", &FeedProgram::sha256, json_text),
                                               record_field("size", &FeedProgram::size, json_u64)}};
    return form;
}

const RecordForm<FeedAsset>& asset_form() {
    static const RecordForm<FeedAsset> form{
        "Asset",
        {record_field("url", &FeedAsset::url, json_text), record_field("sha256", &FeedAsset::sha256, json_text),
         record_field("size", &FeedAsset::size, json_u64),
         record_field("program", &FeedAsset::program, record_reader(program_form()), FieldPresence::Optional),
         record_field("tar", &FeedAsset::tar, record_reader(archive_form()), FieldPresence::Optional)}};
    return form;
}

Result<std::vector<std::string>> text_list(const JsonNode& node) { return read_list<std::string>(node, json_text); }

const RecordForm<Manifest>& manifest_form() {
    static const RecordForm<Manifest> form{
        "Manifest",
        {record_field("version", &Manifest::version, json_text), record_field("channel", &Manifest::channel, json_text),
         record_field("published", &Manifest::published, json_text, FieldPresence::Optional),
         record_field("notes", &Manifest::notes, json_text, FieldPresence::Optional),
         record_field("assets", &Manifest::assets,
                      [](const JsonNode& node) { return read_map<FeedAsset>(node, record_reader(asset_form())); })}};
    return form;
}

const RecordForm<Published>& published_form() {
    static const RecordForm<Published> form{
        "Published",
        {record_field("channels", &Published::channels, text_list),
         record_field("order", &Published::order, text_list, FieldPresence::Optional),
         record_field("versions", &Published::versions,
                      [](const JsonNode& node) { return read_map<std::string>(node, json_text); },
                      FieldPresence::Optional)}};
    return form;
}

}  // namespace

Result<Manifest> read_manifest(std::string_view document) { return read_record_text(document, manifest_form()); }

Result<Published> read_published(std::string_view document) { return read_record_text(document, published_form()); }

}  // namespace tavrik

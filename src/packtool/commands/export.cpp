// export: the cards of a pack as text.
#include <CLI/CLI.hpp>
#include <memory>
#include <optional>

#include "packtool/commands/commands.h"

namespace vk::packtool {
namespace {

struct ExportRequest {
    std::string format;
    std::string output;
    bool force = false;
    std::string pack;
};

int runExport(const ExportRequest& r) {
    const Format chosen = !r.format.empty()  ? formatNamed(r.format)
                          : r.output.empty() ? Format::Text
                                             : formatForName(r.output);
    Output out(r.output, r.force, Content::Text);
    if (!out.claim()) return kRefused;
    // A pack whose name does not tell its kind is read whole and told by its shape.
    const std::optional<PackKind> named = kindByName(r.pack);
    if (!named) {
        const auto bytes = readInput(r.pack);
        if (!bytes) return kRefused;
        const PackKind kind = kindByBytes(*bytes);
        CardWriter writer(chosen, kind == PackKind::Unicode);
        std::string text;
        for (const std::string& record : recordsOf(*bytes, kind))
            writer.add(fromRecord(record, kind), text);
        writer.finish(text);
        return out.write(text) ? kDone : kRefused;
    }
    // A part at a time, written as it is made: to standard output at once, to a file into
    // its temporary copy, which replaces the file when the last part is in.
    const PackKind kind = *named;
    PackParts parts(r.pack, kind);
    if (!parts.opened()) return kRefused;
    CardWriter writer(chosen, kind == PackKind::Unicode);
    std::string text;
    for (bool end = false; !end;) {
        const auto part = parts.next();
        if (!part) return kRefused;
        text.clear();
        end = part->empty();
        if (end)
            writer.finish(text);
        else
            for (const std::string& record : recordsOf(*part, kind))
                writer.add(fromRecord(record, kind), text);
        if ((!text.empty() || end) && !out.write(text, end)) return kRefused;
    }
    return kDone;
}

}  // namespace

void setUpExport(CLI::App& app, Context& context) {
    auto r = std::make_shared<ExportRequest>();
    auto* command = app.add_subcommand("export", "write the cards of a pack as text");
    command->add_option("-f,--format", r->format, "text, tsv, csv, json or crib")
        ->check(CLI::IsMember({"text", "tsv", "csv", "json", "crib"}));
    command->add_option("-o,--output", r->output, "the file to write (default: stdout)");
    command->add_flag("--force", r->force, "replace OUT if it exists");
    command->add_option("pack", r->pack, "the pack")->required();
    command->callback([r, &context] { context.status = runExport(*r); });
}

}  // namespace vk::packtool

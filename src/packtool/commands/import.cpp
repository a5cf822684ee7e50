// import: cards from text files into a pack.
#include <CLI/CLI.hpp>
#include <memory>

#include "packtool/commands/commands.h"

namespace vk::packtool {
namespace {

struct ImportRequest {
    std::string format;
    bool keepLines = false;
    bool upper = false;
    std::string output;
    bool append = false;
    bool force = false;
    std::vector<std::string> files;
};

ImportOptions optionsFor(const ImportRequest& r, const std::string& file) {
    ImportOptions options;
    options.format = r.format.empty() ? formatForName(file) : formatNamed(r.format);
    options.keepLines = r.keepLines;
    options.upper = r.upper;
    if (r.keepLines && (options.format == Format::Tsv || options.format == Format::Csv))
        throw UsageError{"--keep-lines works with text and json only (" + file + ")"};
    return options;
}

int runImport(const ImportRequest& r) {
    if (r.append && (r.output.empty() || r.output == kStandardStream))
        throw UsageError{"--append needs -o OUT, a pack file"};
    std::vector<std::string> files = r.files;
    if (files.empty()) files.push_back(kStandardStream);
    for (const std::string& file : files) optionsFor(r, file);  // usage errors before any work
    Output out(r.output, r.force);
    if (!out.claim(r.append)) return kRefused;
    std::vector<Card> cards;
    for (const std::string& file : files) {
        const ImportOptions options = optionsFor(r, file);
        const auto text = readInput(file);
        if (!text) return kRefused;
        ImportResult result = importCards(*text, options);
        if (result.error) {
            report(file, result.error->line, result.error->column, result.error->message);
            return kRefused;
        }
        cards.insert(cards.end(), result.cards.begin(), result.cards.end());
    }
    if (cards.empty()) {
        report(files.size() == 1 ? files[0] : std::string(), "no cards to import");
        return kRefused;
    }
    return writeCards(out, r.append, cards);
}

}  // namespace

void setUpImport(CLI::App& app, Context& context) {
    auto r = std::make_shared<ImportRequest>();
    auto* command = app.add_subcommand("import", "read cards from text, write a pack");
    command->add_option("-f,--format", r->format, "text, tsv, csv or json")
        ->check(CLI::IsMember({"text", "tsv", "csv", "json"}));
    command->add_flag("--keep-lines", r->keepLines, "take verse lines as they stand");
    command->add_flag("--upper", r->upper, "upper-case the references");
    command->add_option("-o,--output", r->output, "the pack to write (default: stdout)");
    command->add_flag("--append", r->append, "add the cards after those of OUT");
    command->add_flag("--force", r->force, "replace OUT if it exists");
    command->add_option("files", r->files, "the text files (default: stdin)");
    command->callback([r, &context] { context.status = runImport(*r); });
}

}  // namespace vk::packtool

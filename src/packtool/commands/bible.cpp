// bibles and verses: the installed Bible texts, and cards made from references.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <memory>

#include "packtool/commands/commands.h"
#include "packtool/verses.h"
#include "platform/bible_library.h"

namespace vk::packtool {
namespace {

int runBibles() {
    BibleLibrary library;
    for (const BibleInfo& b : library.bibles())
        std::printf("%s\t%s\t%s\t%s\n", b.abbreviation.c_str(), b.moduleName.c_str(),
                    b.language.c_str(), b.description.c_str());
    std::fflush(stdout);
    return kDone;
}

struct VersesRequest {
    std::string bible;
    bool keepCase = false;
    std::string referenceFile;
    std::string output;
    bool append = false;
    bool force = false;
    std::vector<std::string> references;
};

int runVerses(const VersesRequest& r) {
    if (r.references.empty() && r.referenceFile.empty())
        throw UsageError{"verses needs references, as arguments or with -r FILE"};
    if (r.append && (r.output.empty() || r.output == kStandardStream))
        throw UsageError{"--append needs -o OUT, a pack file"};
    BibleLibrary library;
    const BibleChoice choice = chooseBible(library.bibles(), r.bible);
    if (!choice.error.empty()) {
        report("", choice.error);
        return kRefused;
    }
    struct Source {
        std::string file;
        int line = 0;
        std::string text;
    };
    std::vector<Source> sources;
    for (const std::string& reference : r.references) sources.push_back({"", 0, reference});
    if (!r.referenceFile.empty()) {
        const auto text = readInput(r.referenceFile);
        if (!text) return kRefused;
        for (const ReferenceLine& line : referenceLines(*text))
            sources.push_back({r.referenceFile, line.line, line.text});
    }
    Output out(r.output, r.force);
    if (!out.claim(r.append)) return kRefused;
    std::vector<Card> cards;
    std::string context;
    for (const Source& source : sources) {
        const PassageLookup found = library.lookUp(choice.moduleName, source.text, context);
        if (!found.error.empty()) {
            report(
                source.file, source.line, 0,
                (found.errorPiece.empty() ? source.text : found.errorPiece) + ": " + found.error);
            return kRefused;
        }
        for (const Passage& passage : found.passages) {
            const PassageCard made = passageCard(passage, r.keepCase);
            if (!made.card) {
                report(source.file, source.line, 0, passage.text + ": " + made.error);
                return kRefused;
            }
            cards.push_back(*made.card);
            context = passage.lastBook + " " + std::to_string(passage.lastChapter) + ":" +
                      std::to_string(passage.lastVerse);
        }
    }
    return writeCards(out, r.append, cards);
}

}  // namespace

void setUpBibles(CLI::App& app, Context& context) {
    auto* command = app.add_subcommand("bibles", "list the installed Bible texts");
    command->callback([&context] { context.status = runBibles(); });
}

void setUpVerses(CLI::App& app, Context& context) {
    auto r = std::make_shared<VersesRequest>();
    auto* command =
        app.add_subcommand("verses", "make cards from references, with the text of a Bible");
    command->add_option("--bible", r->bible, "abbreviation or module name (KJV)");
    command->add_flag("--keep-case", r->keepCase, "keep the book names' letter case");
    command->add_option("-r,--references", r->referenceFile,
                        "a file of references, one or more a line");
    command->add_option("-o,--output", r->output, "the pack to write (default: stdout)");
    command->add_flag("--append", r->append, "add the cards after those of OUT");
    command->add_flag("--force", r->force, "replace OUT if it exists");
    command->add_option("references", r->references, "\"John 3:16; Rom 6:23\" ...");
    command->callback([r, &context] { context.status = runVerses(*r); });
}

}  // namespace vk::packtool

// bibles and verses: the installed Bible texts, and cards made from references. The only
// commands that load the Bible module.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <memory>

#include "packtool/commands/commands.h"
#include "packtool/library_books.h"
#include "packtool/references.h"
#include "packtool/verses.h"
#include "platform/bible_library.h"

namespace vk::packtool {
namespace {

// A failed load is reported here, so callers only test for null and return kRefused.
std::unique_ptr<BibleLibrary> loadLibrary() {
    std::string error;
    auto library = BibleLibrary::load(error);
    if (!library) report("", error);
    return library;
}

int runBibles() {
    const auto library = loadLibrary();
    if (!library) return kRefused;
    const std::vector<BibleInfo> bibles = library->bibles();
    if (bibles.empty()) {
        report("", kNoBibleInstalled);
        return kRefused;
    }
    for (const BibleInfo& b : bibles)
        std::printf("%s\t%s\t%s\t%s\n", b.abbreviation.c_str(), b.moduleName.c_str(),
                    b.language.c_str(), b.description.c_str());
    std::fflush(stdout);
    return kDone;
}

// setUpVerses binds each field to an option; runVerses reads them from the callback, once parsing
// has filled them.
struct VersesRequest {
    std::string bible;
    bool keepCase = false;
    bool fold = false;
    bool split = false;
    bool keepGoing = false;
    std::string referenceFile;
    std::string output;
    bool append = false;
    bool force = false;
    std::vector<std::string> references;
};

// A list of references and where it came from: an argument, or a line of the file.
struct Source {
    // An argument has its position from 1 in `argument`, with file and line unset; a line of the
    // file has argument 0, which is how reportAt tells the two apart.
    std::string file;
    int line = 0;
    int argument = 0;
    std::string text;
};

// A reference as a message names it: as typed, or its start when it is very long.
std::string shown(const std::string& reference) {
    constexpr std::size_t kShown = 40;
    if (reference.size() <= kShown) return reference;
    // The loop below steps back over UTF-8 continuation bytes (10xxxxxx), so that no character is
    // halved: with a 3-byte character starting at byte 39, the cut moves from 40 to 39.
    std::size_t cut = kShown;
    while (cut > 0 && (static_cast<unsigned char>(reference[cut]) & 0xC0) == 0x80) --cut;
    return reference.substr(0, cut) + "...";
}

void reportAt(const Source& source, int column, const std::string& message) {
    if (source.argument > 0)
        report("argument " + std::to_string(source.argument) + ", column " + std::to_string(column),
               message);
    else
        report(source.file, source.line, column, message);
}

// Every source is resolved and made into cards in memory first, and the pack is written once at
// the end, so a refusal can still stop the whole write.
int runVerses(const VersesRequest& r) {
    if (r.references.empty() && r.referenceFile.empty())
        throw UsageError{"verses needs references, as arguments or with -r FILE"};
    if (r.append && (r.output.empty() || r.output == kStandardStream))
        throw UsageError{"--append needs -o OUT, a pack file"};
    // The output is claimed before the Bible is loaded or the references are read, so an output
    // that is refused costs none of that work.
    Output out(r.output, r.force);
    if (!out.claim(r.append)) return kRefused;
    const auto library = loadLibrary();
    if (!library) return kRefused;
    const BibleChoice choice = chooseBible(library->bibles(), r.bible);
    // Two failures meet here: no text could be chosen, which choice.error explains, or the chosen
    // module does not open, in which case choice.error is empty and the message names the module.
    if (!choice.error.empty() || !library->choose(choice.moduleName)) {
        report("", choice.error.empty() ? "cannot open " + choice.moduleName : choice.error);
        return kRefused;
    }
    // Arguments come before the lines of the reference file, wherever -r stood on the command
    // line; the cards of the pack follow this order.
    std::vector<Source> sources;
    for (std::size_t k = 0; k < r.references.size(); ++k)
        sources.push_back({"", 0, static_cast<int>(k + 1), r.references[k]});
    if (!r.referenceFile.empty()) {
        const auto text = readInput(r.referenceFile);
        if (!text) return kRefused;
        for (const ReferenceLine& line : referenceLines(*text))
            sources.push_back({r.referenceFile, line.line, 0, line.text});
    }

    const LibraryBooks books(*library);
    const std::string bibleName =
        choice.abbreviation.empty() ? choice.moduleName : choice.abbreviation;
    // The kind follows from the output's name and has to be the same for the style of the cards
    // and for writeCards: the style decides what text goes into a card, the kind which record
    // holds it.
    const PackKind kind = outputKind(r.output);
    const CardStyle style{r.keepCase, r.fold, kind == PackKind::Unicode};
    // One context serves every piece of every source, so what resolveReference keeps in it carries
    // over from one argument or line to the next. Moving it into the loop would cut that link.
    ReferenceContext context;
    std::vector<Card> cards;
    std::size_t refused = 0;
    std::size_t references = 0;
    for (const Source& source : sources) {
        for (const ReferencePiece& piece : referencePieces(source.text)) {
            ++references;
            // A refusal is reported and counted but does not end the loop, so one run shows all
            // the references that need mending.
            auto refuse = [&](const std::string& reference, const std::string& why) {
                reportAt(source, piece.column, shown(reference) + ": " + why);
                ++refused;
            };
            const Resolved resolved = resolveReference(piece.text, books, context);
            if (!resolved.error.empty()) {
                refuse(piece.text, resolved.error);
                continue;
            }
            const std::vector<Verse> verses = books.versesOf(resolved);
            if (verses.empty()) {
                refuse(piece.text, "not in this Bible (" + bibleName + ")");
                continue;
            }
            PassageCards made = passageCards(verses, style, r.split);
            if (!made.error.empty()) {
                // When the refused card stands for the whole passage, the message shows the
                // reference as typed. Otherwise it names made.reference, the part that was
                // refused. Both sides are built with the same unicode setting, or equal passages
                // could compare as different.
                refuse(made.reference == cardReference(verses, {.unicode = style.unicode})
                           ? piece.text
                           : made.reference,
                       made.error);
                continue;
            }
            for (Card& card : made.cards) cards.push_back(std::move(card));
        }
    }
    // This counts pieces found, not cards made, so it catches only input without any reference;
    // refused references are dealt with below.
    if (references == 0) {
        report(r.referenceFile, "no references, so no cards to make");
        return kRefused;
    }
    if (refused > 0 && !r.keepGoing) {
        report("", std::to_string(refused) + (refused == 1 ? " reference" : " references") +
                       " refused; nothing written (--keep-going writes the others)");
        return kRefused;
    }
    // With --keep-going and every reference refused there is nothing to write, and the refusals
    // have been reported already.
    if (cards.empty()) return kRefused;
    const int written = writeCards(out, r.append, cards, kind);
    // Leaving something out is never a success: with --keep-going, three cards written and one
    // reference refused still give kRefused.
    return refused > 0 ? kRefused : written;
}

}  // namespace

void setUpBibles(CLI::App& app, Context& context) {
    auto* command = app.add_subcommand("bibles", "list the installed Bible texts");
    command->callback([&context] { context.status = runBibles(); });
}

void setUpVerses(CLI::App& app, Context& context) {
    // CLI11 keeps references to these fields and fills them while parsing, after this function has
    // returned. The request is therefore on the heap, and the callback's copy of the pointer keeps
    // it alive.
    auto r = std::make_shared<VersesRequest>();
    auto* command =
        app.add_subcommand("verses", "make cards from references, with the text of a Bible");
    command->add_option("--bible", r->bible, "abbreviation or module name (KJV)");
    command->add_flag("--keep-case", r->keepCase, "keep the book names' letter case");
    command->add_flag("--fold", r->fold, kFoldHelp);
    command->add_flag("--split", r->split, "a passage too long for a card on several cards");
    command->add_flag("--keep-going", r->keepGoing, "write the cards that are not refused");
    command->add_option("-r,--references", r->referenceFile,
                        "a file of references, one or more a line");
    command->add_option("-o,--output", r->output, "the pack to write (default: stdout)");
    command->add_flag("--append", r->append, "add the cards after those of OUT");
    command->add_flag("--force", r->force, "replace OUT if it exists");
    command->add_option("references", r->references, "\"John 3:16; Rom 6:23\" ...");
    // `context` is captured by reference and must outlive the parsing of the app.
    command->callback([r, &context] { context.status = runVerses(*r); });
}

}  // namespace vk::packtool

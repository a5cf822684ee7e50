// list, split, merge and delete: a pack's cards by number, cut up, put together, removed.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <map>
#include <memory>

#include "packtool/cli_values.h"
#include "packtool/commands/commands.h"
#include "packtool/formats/output.h"

namespace vk::packtool {
namespace {

// Each row within the 80 columns of a terminal: the tab goes on to the next multiple of 8,
// and a damaged reference longer than what is left is cut (a sound one has 15 columns).
int runList(const std::string& pack) {
    constexpr int kRowColumns = 80;
    constexpr int kTabStop = 8;
    // Counts on across the pieces, since it is declared outside the lambda; were it reset for each
    // one, the numbers would no longer be those delete takes.
    std::size_t number = 0;
    const bool read = readPackPieces(pack, [&number](std::string_view piece, PackKind kind) {
        for (const std::string& record : recordsOf(piece, kind)) {
            const std::string digits = std::to_string(++number);
            // One to seven digits leave 72 columns for the reference. An eight-digit number
            // already fills the first tab stop, so the tab goes on to column 16 and 64 are left.
            const int tabEnd = (static_cast<int>(digits.size()) / kTabStop + 1) * kTabStop;
            std::printf(
                "%s\t%s\n", digits.c_str(),
                formats::cutToColumns(referenceText(record, kind), kRowColumns - tabEnd).c_str());
        }
    });
    std::fflush(stdout);
    return read ? kDone : kRefused;
}

// NAME-1.PAK, NAME-2.PAK, ... beside the pack, its extension as it is written.
std::string partName(const std::string& pack, std::size_t part) {
    const auto slash = pack.rfind('/');
    const auto dot = pack.rfind('.');
    // With a slash in the path, a dot counts only beyond the first character of the file name:
    // dir.d/ROMANS becomes dir.d/ROMANS-1, and dir/.pak becomes dir/.pak-1. The test against npos
    // comes first because npos is the largest value and would pass for a dot far to the right.
    const bool hasExtension =
        dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
    const std::string stem = hasExtension ? pack.substr(0, dot) : pack;
    const std::string extension = hasExtension ? pack.substr(dot) : "";
    return stem + "-" + std::to_string(part) + extension;
}

struct SplitRequest {
    // The default is text like a typed value, so both go through parseCount in runSplit.
    std::string size = std::to_string(kDrillCapacity);
    bool force = false;
    std::string pack;
};

// Claims the names of all the parts before it writes the first, so a part that cannot be claimed
// stops the split with no cards written. A pack without cards gives no parts and ends as done.
int runSplit(const SplitRequest& r) {
    const auto count = parseCount(r.size);
    if (!count) throw UsageError{"--size must be a whole number from 1"};
    // The parts are named after the pack, and partName would make --1 of a lone dash.
    if (r.pack == kStandardStream) throw UsageError{"split needs a pack file, not standard input"};
    const auto pack = readPackRecords(r.pack);
    if (!pack) return kRefused;
    const std::vector<std::string>* cards = &pack->records;
    const std::size_t size = count->value;
    // Rounded up without adding to the size, which may be the largest there is.
    const std::size_t parts = cards->size() / size + (cards->size() % size != 0);
    std::vector<Output> outputs;
    // Room for all parts at once, so that the vector does not grow and move outputs already
    // claimed.
    outputs.reserve(parts);
    for (std::size_t p = 1; p <= parts; ++p) {
        outputs.emplace_back(partName(r.pack, p), r.force);
        if (!outputs.back().claim()) return kRefused;
    }
    for (std::size_t p = 0; p < parts; ++p) {
        const auto first = cards->begin() + static_cast<std::ptrdiff_t>(p * size);
        // The last part ends with the cards, not a full size further on, which could lie past the
        // end. 250 cards at 120 make three parts, starting at 0, 120 and 240, and the last holds
        // 10.
        const auto last = p + 1 == parts ? cards->end() : first + static_cast<std::ptrdiff_t>(size);
        std::string bytes;
        for (auto card = first; card != last; ++card) bytes += *card;
        if (!outputs[p].write(bytes)) return kRefused;
        std::printf("%s\n", outputs[p].name().c_str());
    }
    std::fflush(stdout);
    return kDone;
}

struct MergeRequest {
    std::string output;
    bool fold = false;
    bool force = false;
    std::vector<std::string> packs;
};

// Gathers the records of all the packs in memory and writes once at the end, so a pack that cannot
// be read or a refused card leaves nothing written.
int runMerge(const MergeRequest& r) {
    Output out(r.output, r.force);
    if (!out.claim()) return kRefused;
    // Each card in the kind of the output: a Unicode one holds any, a classic one refuses
    // what its code page does not hold.
    const PackKind kind = outputKind(r.output);
    std::string bytes;
    // Runs on through all the packs: recordsAs adds to it, and the merge gives up only after the
    // last pack, with the full count.
    std::size_t refused = 0;
    for (const std::string& name : r.packs) {
        const auto pack = readPackRecords(name);
        if (!pack) return kRefused;
        bytes += recordsAs(*pack, name, kind, r.fold, refused);
    }
    if (refused > 0) {
        report("", std::to_string(refused) + (refused == 1 ? " card" : " cards") +
                       " refused; nothing written");
        return kRefused;
    }
    if (!out.write(bytes)) return kRefused;
    // The number of cards follows from the length, as the records are all of the output's kind:
    // 52,920 bytes of 441-byte records are 120 cards.
    warnAboutCapacity(out.name(), bytes.size() / static_cast<std::size_t>(recordLength(kind)));
    return kDone;
}

struct DeleteRequest {
    std::string pack;
    std::vector<std::string> numbers;
};

// Rewrites the pack without the numbered cards. The numbers are those of the pack as it was read,
// so removing one card does not shift the others: 3 and 4 remove the third and fourth cards of the
// old pack.
int runDelete(const DeleteRequest& r) {
    // The numbers in order, each with the digits a message shows.
    std::map<std::size_t, std::string> doomed;
    for (const std::string& text : r.numbers) {
        const auto number = parseCount(text);
        if (!number)
            throw UsageError{"card numbers must be whole numbers from 1, not '" + text + "'"};
        // A number given twice counts once, as the map keeps its first entry.
        doomed.emplace(number->value, number->digits);
    }
    if (r.pack == kStandardStream) throw UsageError{"delete needs a pack file, not standard input"};
    // The pack is its own output, so replacing it is allowed here without a --force option. It is
    // claimed before it is read, and written only from the records held in memory.
    Output out(r.pack, true);
    if (!out.claim()) return kRefused;
    const auto pack = readPackRecords(r.pack);
    if (!pack) return kRefused;
    const std::vector<std::string>* cards = &pack->records;
    for (const auto& [n, digits] : doomed) {
        // Checked for all numbers before anything is written: 5 and 300 on a pack of 120 cards
        // remove neither.
        if (n > cards->size()) {
            report(r.pack, "no card " + digits + "; the pack has " + std::to_string(cards->size()));
            return kRefused;
        }
    }
    std::string kept;
    for (std::size_t i = 0; i < cards->size(); ++i)
        if (!doomed.count(i + 1)) kept += (*cards)[i];
    if (!out.write(kept)) return kRefused;
    // Told only once the write has succeeded, in ascending order whatever order was typed. The
    // references come from the records still in memory, and each number is known by now to lie
    // within them.
    for (const auto& [n, digits] : doomed)
        std::printf("deleted card %zu: %s\n", n,
                    referenceText((*cards)[n - 1], pack->kind).c_str());
    std::fflush(stdout);
    return kDone;
}

}  // namespace

void setUpList(CLI::App& app, Context& context) {
    // CLI11 keeps a reference to this string and fills it during parse, after this function has
    // returned. The callback's copy of the pointer keeps it alive until then; the requests below
    // are shared for the same reason.
    auto pack = std::make_shared<std::string>();
    auto* command = app.add_subcommand("list", "one line per card: number, tab, reference");
    command->add_option("pack", *pack, "the pack")->required();
    command->callback([pack, &context] { context.status = runList(*pack); });
}

void setUpSplit(CLI::App& app, Context& context) {
    auto r = std::make_shared<SplitRequest>();
    auto* command = app.add_subcommand("split", "cut a pack into NAME-1.PAK, NAME-2.PAK...");
    // Read as text, so that a wrong number is refused in our own words.
    command->add_option("--size", r->size, "cards per pack (default 120)")->type_name("UINT");
    command->add_flag("--force", r->force, "replace packs that exist");
    command->add_option("pack", r->pack, "the pack")->required();
    // A UsageError thrown by the run passes out through parse to runCommandLine, which reports it
    // and returns kUsage.
    command->callback([r, &context] { context.status = runSplit(*r); });
}

void setUpMerge(CLI::App& app, Context& context) {
    auto r = std::make_shared<MergeRequest>();
    auto* command = app.add_subcommand("merge", "put the cards of packs into one");
    command->add_option("-o,--output", r->output, "the pack to write, its kind by its name")
        ->required();
    command->add_flag("--fold", r->fold, kFoldHelp);
    command->add_flag("--force", r->force, "replace OUT if it exists");
    command->add_option("packs", r->packs, "the packs, in order")->required();
    command->callback([r, &context] { context.status = runMerge(*r); });
}

void setUpDelete(CLI::App& app, Context& context) {
    auto r = std::make_shared<DeleteRequest>();
    auto* command = app.add_subcommand("delete", "remove cards by number (see list)");
    command->add_option("pack", r->pack, "the pack")->required();
    // Added after the pack, as positionals are filled in the order they are added: the first word
    // is the pack, the rest are numbers. They stay text until runDelete parses them.
    command->add_option("numbers", r->numbers, "card numbers, from 1")
        ->required()
        ->type_name("UINT");
    command->callback([r, &context] { context.status = runDelete(*r); });
}

}  // namespace vk::packtool

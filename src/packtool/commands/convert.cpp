// convert: a classic pack as a Unicode one, or back.
#include <CLI/CLI.hpp>
#include <memory>
#include <optional>
#include <string_view>

#include "packtool/commands/commands.h"

namespace vk::packtool {
namespace {

struct ConvertRequest {
    bool fold = false;
    bool keepGoing = false;
    std::string output;
    bool force = false;
    std::string pack;
};

std::string fieldName(int field) {
    return field == 0 ? "reference" : "verse line " + std::to_string(field);
}

std::string_view extensionOf(PackKind kind) {
    return kind == PackKind::Unicode ? ".PKU" : ".PAK";
}

// The pack is read before the output is claimed, because its bytes may be needed to tell its kind,
// and the name of the output is judged against that kind.
int runConvert(const ConvertRequest& r) {
    const auto bytes = readInput(r.pack);
    if (!bytes) return kRefused;
    // The name decides when it tells the kind; the shape of the bytes counts only when it does
    // not.
    const PackKind from = kindByName(r.pack).value_or(kindByBytes(*bytes));
    const PackKind other = from == PackKind::Unicode ? PackKind::Classic : PackKind::Unicode;
    // Standard output takes the other kind: its name cannot ask for one.
    const std::optional<PackKind> named =
        r.output == kStandardStream ? other : packKindOf(r.output);
    if (!named)
        throw UsageError{"-o " + r.output + ": the name of the converted pack must end in " +
                         std::string(extensionOf(other))};
    const PackKind to = *named;
    if (from == to)
        throw UsageError{
            r.pack + " is already a " + (to == PackKind::Unicode ? "Unicode" : "classic") +
            " pack; give -o a name of the other kind (*" + std::string(extensionOf(other)) + ")"};
    // Claimed only after both usage checks, so a wrong output name ends the command before the
    // output is touched.
    Output out(r.output, r.force);
    if (!out.claim()) return kRefused;
    std::vector<Card> cards;
    std::size_t refused = 0;
    int number = 0;
    for (const std::string& record : recordsOf(*bytes, from)) {
        // Counts every record, refused ones too, so a message gives the card's place in the source
        // pack: if card 2 is refused, the next one is still card 3.
        ++number;
        const Card card = fromRecord(record, from);
        // Only the way to a classic pack can refuse a card here; a card going to Unicode is
        // converted and kept without a check in this loop.
        if (to == PackKind::Unicode) {
            cards.push_back(toUnicodeCard(card));
            continue;
        }
        ClassicCard classic = toClassicCard(card, r.fold);
        if (!classic.card) {
            report(r.pack, "card " + std::to_string(number) + ", " + fieldName(classic.error.line) +
                               ", column " + std::to_string(classic.error.column) + ": " +
                               classic.error.message);
            ++refused;
            continue;
        }
        cards.push_back(std::move(*classic.card));
    }
    // Checked after the loop, so that all refusals are listed before the command gives up.
    if (refused > 0 && !r.keepGoing) {
        report("", std::to_string(refused) + (refused == 1 ? " card" : " cards") +
                       " refused; nothing written (--keep-going writes the others)");
        return kRefused;
    }
    const int written = writeCards(out, false, cards, to);
    // A pack written without its refused cards still ends in kRefused, so a caller can tell it
    // from a full conversion.
    return refused > 0 ? kRefused : written;
}

}  // namespace

void setUpConvert(CLI::App& app, Context& context) {
    // Shared with the callback, since CLI11 writes to these fields after this function has
    // returned.
    auto r = std::make_shared<ConvertRequest>();
    auto* command =
        app.add_subcommand("convert", "turn a classic pack into a Unicode one (.PKU), or back");
    command->add_flag("--fold", r->fold, kFoldHelp);
    command->add_flag("--keep-going", r->keepGoing, "write the cards that are not refused");
    command->add_option("-o,--output", r->output, "the pack to write, its kind by its name")
        ->required();
    command->add_flag("--force", r->force, "replace OUT if it exists");
    command->add_option("pack", r->pack, "the pack to convert")->required();
    command->callback([r, &context] { context.status = runConvert(*r); });
}

}  // namespace vk::packtool

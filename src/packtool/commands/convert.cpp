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

// Each record of the pack converted and written as it is read; each refusal told.
class Conversion {
  public:
    Conversion(const ConvertRequest& r, PackKind from, PackKind to, Output& out)
        : r_(r), from_(from), to_(to), out_(out), writer_(out) {}

    void part(std::string_view part, int firstCard) {
        int number = firstCard - 1;
        forEachRecord(part, from_, [&](std::string_view record) { convert(record, ++number); });
    }

    // A card that a Unicode pack cannot hold, or a write that failed: nothing more is done.
    bool stopped() const { return stopped_; }
    std::size_t refused() const { return refused_; }
    PackWriter& writer() { return writer_; }

  private:
    void convert(std::string_view record, int number) {
        if (stopped_) return;
        if (to_ == PackKind::Unicode) {
            const UnicodeRecordResult made = unicodeRecordOf(record);
            if (!made) {
                report(out_.name(),
                       "card " + std::to_string(number) + ": " + made.refusal->message);
                stopped_ = true;
                return;
            }
            stopped_ = !writer_.add(made.bytes);
            return;
        }
        const ClassicRecord classic = classicRecordOf(record, r_.fold);
        if (!classic) {
            report(r_.pack, "card " + std::to_string(number) + ", " +
                                fieldName(classic.error.line) + ", column " +
                                std::to_string(classic.error.column) + ": " +
                                classic.error.message);
            ++refused_;
            return;
        }
        // Once a card is refused, the others are only looked at for refusals of their own.
        if (refused_ == 0 || r_.keepGoing) stopped_ = !writer_.add(classic.bytes);
    }

    const ConvertRequest& r_;
    PackKind from_;
    PackKind to_;
    Output& out_;
    PackWriter writer_;
    std::size_t refused_ = 0;
    bool stopped_ = false;
};

// The pack is converted a part at a time, and written as it goes into the temporary file
// that replaces the output only when every card is in: a card refused leaves the output as
// it was, unless --keep-going writes the others.
int runConvert(const ConvertRequest& r) {
    PackInput input(r.pack);
    const auto kind = input.kind();
    if (!kind) return kRefused;
    const PackKind from = *kind;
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
    Output out(r.output, r.force);
    if (!out.claim()) return kRefused;
    Conversion conversion(r, from, to, out);
    const auto read = input.read([&conversion](std::string_view part, int firstCard, PackKind) {
        conversion.part(part, firstCard);
    });
    if (!read || conversion.stopped()) return kRefused;
    const std::size_t refused = conversion.refused();
    if (refused > 0 && !r.keepGoing) {
        report("", std::to_string(refused) + (refused == 1 ? " card" : " cards") +
                       " refused; nothing written (--keep-going writes the others)");
        return kRefused;
    }
    PackWriter& writer = conversion.writer();
    if (!writer.finish()) return kRefused;
    warnAboutCapacity(out.name(), writer.bytes() / static_cast<std::size_t>(recordLength(to)));
    return refused > 0 ? kRefused : kDone;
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

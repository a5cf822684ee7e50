// import: cards from text files into a pack.
#include <CLI/CLI.hpp>
#include <memory>
#include <optional>

#include "packtool/commands/commands.h"
#include "platform/mapped_file.h"

namespace vk::packtool {
namespace {

struct ImportRequest {
    std::string format;
    bool keepLines = false;
    bool upper = false;
    bool fold = false;
    bool keepGoing = false;
    std::string output;
    bool append = false;
    bool force = false;
    std::vector<std::string> files;
};

// Worked out for each file, so one import can mix formats: without -f, each file's own name
// decides. It throws UsageError for options that do not go together.
ImportOptions optionsFor(const ImportRequest& r, const std::string& file) {
    ImportOptions options;
    options.format = r.format.empty() ? formatForName(file) : formatNamed(r.format);
    options.keepLines = r.keepLines;
    options.upper = r.upper;
    options.fold = r.fold;
    // Taken from the output and not from the input file, so all files of one import give records
    // of the same kind and length.
    options.unicode = outputKind(r.output) == PackKind::Unicode;
    if (r.keepLines && (options.format == Format::Tsv || options.format == Format::Csv))
        throw UsageError{"--keep-lines works with text and json only (" + file + ")"};
    return options;
}

// A write of the pack failed (reported): the import stops.
struct WriteFailed {};

// The cards of every file as records, written as they are made, each refusal reported as
// it is met; the pages of a file already read leave memory, so that an import holds little
// more than the card it reads.
class RecordSink : public CardSink {
  public:
    RecordSink(PackWriter& writer, std::string file, MappedFile* mapped, PackKind kind)
        : writer_(writer), file_(std::move(file)), mapped_(mapped), kind_(kind) {}

    void card(Card&& card) override {
        if (kind_ == PackKind::Unicode) {
            UnicodeRecordResult record = toUnicodeRecord(card);
            if (!record) {
                refused({0, 0, record.refusal->message});
                return;
            }
            add(record.bytes);
        } else {
            add(toRecord(card));
        }
        ++cards_;
    }
    void refused(InputError&& error) override {
        report(file_, error.line, error.column, error.message);
        ++refusals_;
    }
    void consumed(std::size_t offset) override {
        constexpr std::size_t kReleaseStep = 4 << 20;
        if (mapped_ && offset >= released_ + kReleaseStep) {
            mapped_->release(offset);
            released_ = offset;
        }
    }

    std::size_t cards() const { return cards_; }
    std::size_t refusals() const { return refusals_; }

  private:
    void add(std::string_view record) {
        if (!writer_.add(record)) throw WriteFailed{};
    }

    PackWriter& writer_;
    std::string file_;
    MappedFile* mapped_;
    PackKind kind_;
    std::size_t released_ = 0;
    std::size_t cards_ = 0;
    std::size_t refusals_ = 0;
};

struct Imported {
    std::size_t cards = 0;
    std::size_t refusals = 0;
};

// Imports one file into the pack; nothing when the file could not be read or the pack not
// written (reported).
std::optional<Imported> importFile(const std::string& file, const ImportOptions& options,
                                   PackWriter& writer) {
    const PackKind kind = options.unicode ? PackKind::Unicode : PackKind::Classic;
    gFileInHand = file;
    std::optional<MappedFile> mapped;
    std::optional<std::string> text;
    if (file != kStandardStream && MappedFile::mappable(file)) {
        try {
            mapped.emplace(file);
        } catch (const SystemError& e) {
            report(file, e.what());
            return std::nullopt;
        }
    } else if (text = readInput(file); !text) {
        return std::nullopt;
    }
    RecordSink sink(writer, file, mapped ? &*mapped : nullptr, kind);
    try {
        importCards(mapped ? mapped->bytes() : std::string_view(*text), options, sink);
    } catch (const WriteFailed&) {
        return std::nullopt;
    }
    return Imported{sink.cards(), sink.refusals()};
}

// The records of the pack an import appends to, copied into the new pack first; how many,
// or nothing after a failure (reported). `whole` tells whether it is a whole number of
// records, which an import may be appended to.
std::optional<std::size_t> copyPack(const std::string& name, PackKind kind, PackWriter& writer,
                                    bool& whole) {
    PackParts parts(name, kind);
    if (!parts.opened()) return std::nullopt;
    while (true) {
        const auto part = parts.next();
        if (!part) return std::nullopt;
        if (part->empty()) break;
        if (!writer.add(*part)) return std::nullopt;
    }
    const auto length = static_cast<std::size_t>(recordLength(kind));
    whole = parts.bytesRead() % length == 0;
    return parts.bytesRead() / length;
}

// The cards are written as they are read, into the temporary file that replaces the
// output only once every file is read: a card refused leaves the output as it was unless
// --keep-going writes the others.
int runImport(const ImportRequest& r) {
    if (r.append && (r.output.empty() || r.output == kStandardStream))
        throw UsageError{"--append needs -o OUT, a pack file"};
    std::vector<std::string> files = r.files;
    if (files.empty()) files.push_back(kStandardStream);
    for (const std::string& file : files) optionsFor(r, file);  // usage errors before any work
    Output out(r.output, r.force);
    if (!out.claim(r.append)) return kRefused;
    const PackKind kind = outputKind(r.output);
    PackWriter writer(out);
    std::size_t existing = 0;
    bool whole = true;
    if (r.append && fileExists(out.name())) {
        const auto copied = copyPack(out.name(), kind, writer, whole);
        if (!copied) return kRefused;
        existing = *copied;
    }
    Imported imported;
    for (const std::string& file : files) {
        const auto one = importFile(file, optionsFor(r, file), writer);
        if (!one) return kRefused;
        imported.cards += one->cards;
        imported.refusals += one->refusals;
    }
    const std::size_t refused = imported.refusals;
    if (refused > 0 && !r.keepGoing) {
        report("", std::to_string(refused) + (refused == 1 ? " card" : " cards") +
                       " refused; nothing written (--keep-going writes the others)");
        return kRefused;
    }
    if (imported.cards == 0) {
        report(files.size() == 1 ? files[0] : std::string(), "no cards to import");
        return kRefused;
    }
    if (!whole) {
        report(out.name(), "not a whole number of records; mend it with repair first");
        return kRefused;
    }
    if (!writer.finish()) return kRefused;
    warnAboutCapacity(out.name(), existing + imported.cards);
    return refused > 0 ? kRefused : kDone;
}

}  // namespace

void setUpImport(CLI::App& app, Context& context) {
    // The options write into this request during parsing, after the function has returned; the
    // callback shares ownership so that it still exists then.
    auto r = std::make_shared<ImportRequest>();
    auto* command = app.add_subcommand("import", "read cards from text, write a pack");
    command->add_option("-f,--format", r->format, "text, tsv, csv or json")
        ->check(CLI::IsMember({"text", "tsv", "csv", "json"}));
    command->add_flag("--keep-lines", r->keepLines, "take verse lines as they stand");
    command->add_flag("--upper", r->upper, "upper-case the references");
    command->add_flag("--fold", r->fold, kFoldHelp);
    command->add_flag("--keep-going", r->keepGoing, "write the cards that are not refused");
    command->add_option("-o,--output", r->output, "the pack to write (default: stdout)");
    command->add_flag("--append", r->append, "add the cards after those of OUT");
    command->add_flag("--force", r->force, "replace OUT if it exists");
    command->add_option("files", r->files, "the text files (default: stdin)");
    command->callback([r, &context] { context.status = runImport(*r); });
}

}  // namespace vk::packtool

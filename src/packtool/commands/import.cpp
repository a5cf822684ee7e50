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

// The cards of every file as records, each refusal reported as it is met; the pages of a
// file already read leave memory, so that an import holds little more than its pack.
class RecordSink : public CardSink {
  public:
    // The sink borrows `records` and `mapped`, which must both outlive it. `mapped` is null when
    // the text was not mapped, and consumed then does nothing.
    RecordSink(GrowingBytes& records, std::string file, MappedFile* mapped, PackKind kind)
        : records_(records), file_(std::move(file)), mapped_(mapped), kind_(kind) {}

    void card(Card&& card) override {
        if (kind_ == PackKind::Unicode) {
            UnicodeRecordResult record = toUnicodeRecord(card);
            // A refusal by the record builder is passed on as an ordinary one, with line and
            // column 0 because no place in the input is known here. The early return keeps the
            // card out of both the records and the count.
            if (!record) {
                refused({0, 0, record.refusal->message});
                return;
            }
            records_.append(record.bytes);
        } else {
            records_.append(toRecord(card));
        }
        ++cards_;
    }
    void refused(InputError&& error) override {
        report(file_, error.line, error.column, error.message);
        ++refusals_;
    }
    void consumed(std::size_t offset) override {
        constexpr std::size_t kReleaseStep = 16 << 20;
        // Pages are released in steps of 16 MiB (16 << 20 = 16,777,216 bytes) and not at every
        // call. With calls at 10, 17, 30 and 33 MiB, only those at 17 and 33 release, since the
        // next step is measured from the offset last released.
        if (mapped_ && offset >= released_ + kReleaseStep) {
            mapped_->release(offset);
            released_ = offset;
        }
    }

    std::size_t cards() const { return cards_; }
    std::size_t refusals() const { return refusals_; }

  private:
    GrowingBytes& records_;
    std::string file_;
    MappedFile* mapped_;
    PackKind kind_;
    std::size_t released_ = 0;
    std::size_t cards_ = 0;
    std::size_t refusals_ = 0;
};

// Imports one file into `records`; the number of its cards refused, or nothing when the
// file could not be read (reported).
std::optional<std::size_t> importFile(const std::string& file, const ImportOptions& options,
                                      GrowingBytes& records) {
    const PackKind kind = options.unicode ? PackKind::Unicode : PackKind::Classic;
    gFileInHand = file;
    // Standard input, and files that cannot be mapped, are read whole by readInput further down;
    // both ways feed the same importCards.
    if (file != kStandardStream && MappedFile::mappable(file)) {
        std::optional<MappedFile> mapped;
        try {
            // Only the mapping itself is inside the try, so an exception from importCards is not
            // taken for a file that cannot be opened. The optional keeps the mapping alive after
            // the block, for the sink and the bytes being read.
            mapped.emplace(file);
        } catch (const SystemError& e) {
            report(file, e.what());
            return std::nullopt;
        }
        RecordSink sink(records, file, &*mapped, kind);
        importCards(mapped->bytes(), options, sink);
        return sink.refusals();
    }
    const auto text = readInput(file);
    if (!text) return std::nullopt;
    RecordSink sink(records, file, nullptr, kind);
    importCards(*text, options, sink);
    return sink.refusals();
}

// Records of all files gather in one buffer, in the order the files were given, and are written in
// a single step at the end; until then a refusal or an unreadable file leaves nothing written.
int runImport(const ImportRequest& r) {
    if (r.append && (r.output.empty() || r.output == kStandardStream))
        throw UsageError{"--append needs -o OUT, a pack file"};
    std::vector<std::string> files = r.files;
    if (files.empty()) files.push_back(kStandardStream);
    // Called only for what it throws: the options are dropped here and built again for each file
    // in the loop below.
    for (const std::string& file : files) optionsFor(r, file);  // usage errors before any work
    Output out(r.output, r.force);
    if (!out.claim(r.append)) return kRefused;
    GrowingBytes records;
    std::size_t refused = 0;
    for (const std::string& file : files) {
        const auto refusals = importFile(file, optionsFor(r, file), records);
        // A file that cannot be read ends the import even with --keep-going, which covers refused
        // cards only.
        if (!refusals) return kRefused;
        refused += *refusals;
    }
    if (refused > 0 && !r.keepGoing) {
        report("", std::to_string(refused) + (refused == 1 ? " card" : " cards") +
                       " refused; nothing written (--keep-going writes the others)");
        return kRefused;
    }
    // Also reached when --keep-going is given and every card was refused. The message names the
    // file only when there is just one, as no single file is to blame otherwise.
    if (records.size() == 0) {
        report(files.size() == 1 ? files[0] : std::string(), "no cards to import");
        return kRefused;
    }
    // The view points into `records`, which must stay alive and unchanged until the write returns.
    const int written = writeRecords(out, r.append, records.view(), outputKind(r.output));
    // Cards left out under --keep-going still make the status kRefused, although the others are
    // written.
    return refused > 0 ? kRefused : written;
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

// versekit-pack: make, mend and reshape Verse Keeper packs from the command line.
#include <langinfo.h>

#include <CLI/CLI.hpp>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <ctime>
#include <iostream>
#include <iterator>
#include <new>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "packtool/card.h"
#include "packtool/formats.h"
#include "packtool/pack_check.h"
#include "packtool/schedule.h"
#include "packtool/verses.h"
#include "platform/bible_library.h"
#include "platform/cp437.h"
#include "platform/grade_history.h"
#include "platform/history_file.h"
#include "platform/safe_file.h"

namespace vk::packtool {
namespace {

constexpr const char* kProgram = "versekit-pack";
constexpr int kDone = 0;
constexpr int kRefused = 1;
constexpr int kUsage = 2;
constexpr std::size_t kDrillCapacity = 120;
const std::string kStandardStream = "-";

// "versekit-pack: FILE:LINE:COLUMN: message", the place left out where it has no meaning.
void report(const std::string& file, int line, int column, const std::string& message) {
    std::string place = file;
    if (line > 0) place += ":" + std::to_string(line);
    if (line > 0 && column > 0) place += ":" + std::to_string(column);
    std::fprintf(stderr, "%s: %s%s%s\n", kProgram, place.c_str(), place.empty() ? "" : ": ",
                 message.c_str());
}

void report(const std::string& file, const std::string& message) {
    report(file, 0, 0, message);
}

struct UsageError {
    std::string message;
};

// The file being read when memory runs out.
std::string gFileInHand;

Format formatNamed(const std::string& name) {
    if (name == "tsv") return Format::Tsv;
    if (name == "csv") return Format::Csv;
    if (name == "json") return Format::Json;
    if (name == "crib") return Format::Crib;
    return Format::Text;
}

std::string readStandardInput() {
    std::string bytes;
    char buffer[65536];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, stdin)) > 0) bytes.append(buffer, got);
    return bytes;
}

// The bytes of a file or of standard input; reports and returns nothing on failure.
std::optional<std::string> readInput(const std::string& name) {
    gFileInHand = name;
    if (name == kStandardStream) return readStandardInput();
    try {
        return readWholeFile(name);
    } catch (const SystemError& e) {
        report(name, e.what());
        return std::nullopt;
    }
}

// A pack passes through in pieces of whole records (the partial last one in the last
// piece), so that a command that reads it once never holds all of it; reports and returns
// false on failure.
bool readPackPieces(const std::string& name, const PieceUse& use) {
    gFileInHand = name;
    constexpr std::size_t kPiece = 2048 * static_cast<std::size_t>(kPackRecordLength);
    try {
        if (name == kStandardStream)
            readStandardInputInPieces(kPiece, use);
        else
            readInPieces(name, kPiece, use);
    } catch (const SystemError& e) {
        report(name, e.what());
        return false;
    }
    return true;
}

std::string trimmedRight(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// Where a command writes: standard output, or a file replaced safely.
class Output {
  public:
    Output(std::string name, bool force) : name_(std::move(name)), force_(force), file_(name_) {}

    bool toStandardOutput() const { return name_.empty() || name_ == kStandardStream; }
    const std::string& name() const { return toStandardOutput() ? kStandardStream : name_; }

    // Checks that the file may be written and locks it if it exists, before anything is
    // read from it or written: false after a report.
    bool claim(bool existingWanted = false) {
        if (toStandardOutput()) return true;
        OutputFile::Claim claimed;
        try {
            claimed = file_.claim(force_           ? Replace::Allowed
                                  : existingWanted ? Replace::Existing
                                                   : Replace::Never);
        } catch (const SystemError& e) {
            report(name_, e.what());
            return false;
        }
        if (claimed == OutputFile::Claim::Exists) {
            report(name_, "exists; use --force to replace it");
            return false;
        }
        if (claimed == OutputFile::Claim::InUse) {
            report(name_, "in use by another program; try again when it has closed the pack");
            return false;
        }
        return true;
    }

    // The whole output, or a piece of it: `last` false for every piece but the last.
    bool write(std::string_view bytes, bool last = true) {
        if (toStandardOutput()) {
            if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() ||
                (last && std::fflush(stdout) != 0)) {
                report(kStandardStream, "cannot write standard output");
                return false;
            }
            return true;
        }
        try {
            file_.append(bytes);
            if (last) file_.commit();
        } catch (const SystemError& e) {
            report(name_, e.error() == EEXIST ? "exists; use --force to replace it" : e.what());
            return false;
        }
        return true;
    }

  private:
    std::string name_;
    bool force_;
    OutputFile file_;
};

void warnAboutCapacity(const std::string& name, std::size_t cards) {
    if (cards <= kDrillCapacity) return;
    report(name, "warning: " + std::to_string(cards) +
                     " cards; the drill loads only the first 120 (split helps)");
}

// ---- import

struct ImportRequest {
    std::string format;
    bool keepLines = false;
    bool upper = false;
    std::string output;
    bool append = false;
    bool force = false;
    std::vector<std::string> files;
};

// Writes new cards to a claimed output, after the cards already there with `append`.
int writeCards(Output& out, bool append, const std::vector<Card>& cards) {
    std::string bytes;
    std::size_t total = cards.size();
    if (append && fileExists(out.name())) {
        const auto old = readInput(out.name());
        if (!old) return kRefused;
        if (old->size() % kPackRecordLength != 0) {
            report(out.name(), "not a whole number of records; mend it with repair first");
            return kRefused;
        }
        bytes = *old;
        total += old->size() / kPackRecordLength;
    }
    bytes += packBytes(cards);
    if (!out.write(bytes)) return kRefused;
    warnAboutCapacity(out.name(), total);
    return kDone;
}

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

// ---- cards from an installed Bible

struct VersesRequest {
    std::string bible;
    bool keepCase = false;
    std::string referenceFile;
    std::string output;
    bool append = false;
    bool force = false;
    std::vector<std::string> references;
};

int runBibles() {
    BibleLibrary library;
    for (const BibleInfo& b : library.bibles())
        std::printf("%s\t%s\t%s\t%s\n", b.abbreviation.c_str(), b.moduleName.c_str(),
                    b.language.c_str(), b.description.c_str());
    std::fflush(stdout);
    return kDone;
}

// One card from a passage, through the same code page conversion and wrapping as import.
std::optional<Card> passageCard(const Passage& passage, bool keepCase, const std::string& file,
                                int line) {
    const std::string reference = cardReference(passage, keepCase);
    const std::string text = reference + "\n" + plainVerseText(passage.verses) + "\n";
    ImportResult result = importCards(text, {Format::Text, false, false});
    if (result.error || result.cards.size() != 1) {
        report(file, line, 0,
               passage.text + ": " + (result.error ? result.error->message : "no text"));
        return std::nullopt;
    }
    return result.cards[0];
}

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
            const auto card = passageCard(passage, r.keepCase, source.file, source.line);
            if (!card) return kRefused;
            cards.push_back(*card);
            context = passage.lastBook + " " + std::to_string(passage.lastChapter) + ":" +
                      std::to_string(passage.lastVerse);
        }
    }
    return writeCards(out, r.append, cards);
}

// ---- the commands that read packs

std::optional<std::vector<Card>> readPack(const std::string& name) {
    const auto bytes = readInput(name);
    if (!bytes) return std::nullopt;
    return cardsOf(*bytes);
}

int runExport(const std::string& format, const std::string& output, bool force,
              const std::string& pack) {
    const Format chosen = !format.empty()  ? formatNamed(format)
                          : output.empty() ? Format::Text
                                           : formatForName(output);
    Output out(output, force);
    if (!out.claim()) return kRefused;
    CardExport exported(chosen);
    bool written = true;
    const bool read = readPackPieces(pack, [&](std::string_view piece) {
        written = written && out.write(exported.piece(cardsOf(piece)), false);
    });
    return read && written && out.write(exported.end()) ? kDone : kRefused;
}

int runCheck(const std::vector<std::string>& packs) {
    int status = kDone;
    for (const std::string& pack : packs) {
        std::int64_t cards = 0;
        bool fault = false;
        const bool read = readPackPieces(pack, [&](std::string_view piece) {
            for (const Finding& f : checkPack(piece, static_cast<int>(cards) + 1)) {
                std::printf("%s: %s\n", pack.c_str(), describe(f).c_str());
                fault = fault || f.fault;
            }
            cards += recordCount(static_cast<std::int64_t>(piece.size()));
        });
        if (!read) {
            status = kRefused;
            continue;
        }
        if (pack != kStandardStream)
            for (const std::string& leftover : leftoverTemporaryFiles(pack))
                std::printf(
                    "%s: warning: %s is left from an interrupted write (the next write "
                    "to the pack removes it once it is a minute old)\n",
                    pack.c_str(), leftover.c_str());
        if (!fault) {
            std::printf("%s: %lld %s, no faults\n", pack.c_str(), static_cast<long long>(cards),
                        cards == 1 ? "card" : "cards");
        } else {
            status = kRefused;
        }
    }
    std::fflush(stdout);
    return status;
}

int runRepair(const std::string& output, bool force, const std::string& pack) {
    Output out(output, force);
    if (!out.claim()) return kRefused;
    const auto bytes = readInput(pack);
    if (!bytes) return kRefused;
    const RepairResult repaired = repairPack(*bytes);
    if (!out.write(repaired.bytes)) return kRefused;
    // The report goes to standard output unless the mended pack itself does.
    std::FILE* stream = out.toStandardOutput() ? stderr : stdout;
    for (const std::string& change : repaired.changes)
        std::fprintf(stream, "%s: %s\n", pack.c_str(), change.c_str());
    if (repaired.changes.empty())
        std::fprintf(stream, "%s: nothing to mend; copied as it is\n", pack.c_str());
    return kDone;
}

int runList(const std::string& pack) {
    std::size_t number = 0;
    const bool read = readPackPieces(pack, [&number](std::string_view piece) {
        for (const Card& card : cardsOf(piece))
            std::printf("%zu\t%s\n", ++number, cp437::toUtf8(trimmedRight(card.reference)).c_str());
    });
    std::fflush(stdout);
    return read ? kDone : kRefused;
}

// NAME-1.PAK, NAME-2.PAK, ... beside the pack, its extension as it is written.
std::string partName(const std::string& pack, std::size_t part) {
    const auto slash = pack.rfind('/');
    const auto dot = pack.rfind('.');
    const bool hasExtension =
        dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
    const std::string stem = hasExtension ? pack.substr(0, dot) : pack;
    const std::string extension = hasExtension ? pack.substr(dot) : "";
    return stem + "-" + std::to_string(part) + extension;
}

int runSplit(std::size_t size, bool force, const std::string& pack) {
    if (size == 0) throw UsageError{"--size must be at least 1"};
    if (pack == kStandardStream) throw UsageError{"split needs a pack file, not standard input"};
    const auto cards = readPack(pack);
    if (!cards) return kRefused;
    const std::size_t parts = (cards->size() + size - 1) / size;
    std::vector<Output> outputs;
    outputs.reserve(parts);
    for (std::size_t p = 1; p <= parts; ++p) {
        outputs.emplace_back(partName(pack, p), force);
        if (!outputs.back().claim()) return kRefused;
    }
    for (std::size_t p = 0; p < parts; ++p) {
        const auto first = cards->begin() + static_cast<std::ptrdiff_t>(p * size);
        const auto last = p + 1 == parts ? cards->end() : first + static_cast<std::ptrdiff_t>(size);
        if (!outputs[p].write(packBytes(std::vector<Card>(first, last)))) return kRefused;
        std::printf("%s\n", outputs[p].name().c_str());
    }
    std::fflush(stdout);
    return kDone;
}

int runMerge(const std::string& output, bool force, const std::vector<std::string>& packs) {
    Output out(output, force);
    if (!out.claim()) return kRefused;
    std::vector<Card> cards;
    for (const std::string& pack : packs) {
        const auto more = readPack(pack);
        if (!more) return kRefused;
        cards.insert(cards.end(), more->begin(), more->end());
    }
    if (!out.write(packBytes(cards))) return kRefused;
    warnAboutCapacity(out.name(), cards.size());
    return kDone;
}

int runDelete(const std::string& pack, const std::vector<std::size_t>& numbers) {
    if (pack == kStandardStream) throw UsageError{"delete needs a pack file, not standard input"};
    Output out(pack, true);
    if (!out.claim()) return kRefused;
    const auto cards = readPack(pack);
    if (!cards) return kRefused;
    const std::set<std::size_t> doomed(numbers.begin(), numbers.end());
    for (std::size_t n : doomed) {
        if (n < 1 || n > cards->size()) {
            report(pack, "no card " + std::to_string(n) + "; the pack has " +
                             std::to_string(cards->size()));
            return kRefused;
        }
    }
    std::vector<Card> kept;
    for (std::size_t i = 0; i < cards->size(); ++i)
        if (!doomed.count(i + 1)) kept.push_back((*cards)[i]);
    if (!out.write(packBytes(kept))) return kRefused;
    for (std::size_t n : doomed)
        std::printf("deleted card %zu: %s\n", n,
                    cp437::toUtf8(trimmedRight((*cards)[n - 1].reference)).c_str());
    std::fflush(stdout);
    return kDone;
}

// ---- spaced review from the grade history

// The local day of a moment, as days since 1970-01-01.
std::int64_t localDay(std::time_t time) {
    std::tm parts{};
    localtime_r(&time, &parts);
    return daysFromCivil(parts.tm_year + 1900, static_cast<unsigned>(parts.tm_mon + 1),
                         static_cast<unsigned>(parts.tm_mday));
}

struct ReviewRequest {
    std::vector<std::string> packs;
    std::string output = "DUE.PAK";
    std::string date;
    std::string directions = "both";
    std::size_t max = kDrillCapacity;
    std::string history;
    bool force = false;
};

// The grades of the history the program keeps, or of the file given; nothing after a
// report. A missing history of the program's own means no grades yet.
std::optional<std::vector<GradeEvent>> readGrades(const std::string& given) {
    std::string name = given;
    if (name.empty()) {
        const auto path = historyPath(std::getenv("XDG_STATE_HOME"), std::getenv("HOME"));
        if (!path) return std::vector<GradeEvent>{};
        name = *path;
    }
    std::string text;
    gFileInHand = name;
    try {
        text = name == kStandardStream ? readStandardInput() : readWholeFile(name);
    } catch (const SystemError& e) {
        if (given.empty() && e.error() == ENOENT) return std::vector<GradeEvent>{};
        report(name, e.what());
        return std::nullopt;
    }
    HistoryText history = readHistory(text);
    for (std::size_t line : history.damagedLines)
        report(name, static_cast<int>(line), 0, "damaged history line skipped");
    return std::move(history.events);
}

// The cards of the packs given, each distinct record once, in pack order; records are
// whole (a partial last one filled out with spaces, as the program reads it).
std::optional<std::vector<std::string>> distinctRecords(const std::vector<std::string>& packs) {
    std::vector<std::string> records;
    std::set<std::string> seen;
    for (const std::string& pack : packs) {
        const bool read = readPackPieces(pack, [&](std::string_view piece) {
            for (std::string& record : recordsOf(piece))
                if (seen.insert(record).second) records.push_back(std::move(record));
        });
        if (!read) return std::nullopt;
    }
    return records;
}

std::int64_t reviewDay(const std::string& date) {
    if (date.empty()) return localDay(std::time(nullptr));
    const auto day = parseDay(date);
    if (!day) throw UsageError{"--date " + date + ": not a date as YYYY-MM-DD"};
    return *day;
}

// Standard input can be read once: as a pack or as the history, not both.
void refuseTwoStandardInputs(const ReviewRequest& r) {
    if (r.history == kStandardStream &&
        std::find(r.packs.begin(), r.packs.end(), kStandardStream) != r.packs.end())
        throw UsageError{"standard input can be a pack or the history, not both"};
}

// What due and stats work on: the day, the distinct cards of the packs and their grades.
struct Review {
    std::int64_t today = 0;
    std::vector<std::string> records;
    std::vector<GradeEvent> grades;
    std::unordered_map<std::uint64_t, CardHistory> histories;

    CardHistory historyOf(const std::string& record) const {
        const auto found = histories.find(cardFingerprint(record));
        return found == histories.end() ? CardHistory{} : found->second;
    }
};

// Nothing after a report.
std::optional<Review> loadReview(const ReviewRequest& r) {
    refuseTwoStandardInputs(r);
    Review review;
    review.today = reviewDay(r.date);
    auto records = distinctRecords(r.packs);
    if (!records) return std::nullopt;
    auto grades = readGrades(r.history);
    if (!grades) return std::nullopt;
    review.records = std::move(*records);
    review.grades = std::move(*grades);
    review.histories = historiesUpTo(review.grades, review.today, localDay);
    return review;
}

int runDue(const ReviewRequest& r) {
    const Directions directions = r.directions == "ref-to-verse"   ? Directions::ReferenceToVerse
                                  : r.directions == "verse-to-ref" ? Directions::VerseToReference
                                                                   : Directions::Both;
    const auto review = loadReview(r);
    if (!review) return kRefused;
    const std::vector<std::string>& records = review->records;
    std::vector<Dueness> dueness;
    for (const std::string& record : records)
        dueness.push_back(dueOn(review->historyOf(record), directions, review->today));
    const auto due = static_cast<std::size_t>(
        std::count_if(dueness.begin(), dueness.end(), [](const Dueness& d) { return d.due; }));
    std::string summary =
        std::to_string(due) + " of " + std::to_string(records.size()) + " cards due";
    const bool packToStandardOutput = r.output == kStandardStream;
    if (due == 0) {
        std::fprintf(packToStandardOutput ? stderr : stdout, "%s\n", summary.c_str());
        return kDone;
    }
    const std::vector<std::size_t> chosen = mostOverdue(dueness, r.max);
    if (chosen.size() < due) summary += ", " + std::to_string(chosen.size()) + " written";
    Output out(r.output, r.force);
    if (!out.claim()) return kRefused;
    std::string bytes;
    for (std::size_t i : chosen) bytes += records[i];
    if (!out.write(bytes)) return kRefused;
    warnAboutCapacity(out.name(), chosen.size());
    // A pack written to standard output keeps it for itself.
    std::fprintf(packToStandardOutput ? stderr : stdout, "%s\n", summary.c_str());
    return kDone;
}

bool utf8Locale() {
    std::setlocale(LC_CTYPE, "");
    const char* codeset = nl_langinfo(CODESET);
    return codeset && std::string(codeset) == "UTF-8";
}

int runStats(const ReviewRequest& r) {
    const auto review = loadReview(r);
    if (!review) return kRefused;
    std::vector<StatsRow> rows;
    std::set<std::uint64_t> fingerprints;
    for (const std::string& record : review->records) {
        fingerprints.insert(cardFingerprint(record));
        rows.push_back({cp437::toUtf8(trimmedRight(record.substr(0, kReferenceWidth))),
                        review->historyOf(record)});
    }
    // The chart counts the grades of these cards only.
    std::vector<GradeEvent> theirs;
    for (const GradeEvent& e : review->grades)
        if (fingerprints.count(e.fingerprint)) theirs.push_back(e);
    std::string out = statsTable(rows, review->today) + "\n" +
                      dailyChart(theirs, review->today, utf8Locale(), localDay);
    std::fwrite(out.data(), 1, out.size(), stdout);
    return std::fflush(stdout) == 0 ? kDone : kRefused;
}

int run(int argc, char** argv) {
    CLI::App app{"Make, mend and reshape Verse Keeper packs (files of 441-byte cards).", kProgram};
    app.set_version_flag("--version", std::string(kProgram) + " " VK_VERSION);
    app.require_subcommand(1);
    app.get_formatter()->column_width(26);
    app.failure_message([](const CLI::App*, const CLI::Error& e) {
        return std::string(kProgram) + ": " + e.what() + "\nTry '" + kProgram + " --help'.\n";
    });
    app.footer(
        "Examples:\n"
        "  versekit-pack import -o ROMANS.PAK romans.txt\n"
        "  versekit-pack export -f crib ROMANS.PAK\n"
        "  versekit-pack verses --bible KJV \"John 3:16; Rom 6:23\" -o MEMORY.PAK\n"
        "  versekit-pack check *.PAK\n"
        "  versekit-pack due --force ROMANS.PAK PSALMS.PAK   (then drill DUE.PAK)\n"
        "'-' as a file is standard input or output. Exit status: 0 done, 1 refused or\n"
        "a fault found, 2 wrong usage.");

    ImportRequest imp;
    auto* importCommand = app.add_subcommand("import", "read cards from text, write a pack");
    importCommand->add_option("-f,--format", imp.format, "text, tsv, csv or json")
        ->check(CLI::IsMember({"text", "tsv", "csv", "json"}));
    importCommand->add_flag("--keep-lines", imp.keepLines, "take verse lines as they stand");
    importCommand->add_flag("--upper", imp.upper, "upper-case the references");
    importCommand->add_option("-o,--output", imp.output, "the pack to write (default: stdout)");
    importCommand->add_flag("--append", imp.append, "add the cards after those of OUT");
    importCommand->add_flag("--force", imp.force, "replace OUT if it exists");
    importCommand->add_option("files", imp.files, "the text files (default: stdin)");

    std::string exportFormat, exportOutput, exportPack;
    bool exportForce = false;
    auto* exportCommand = app.add_subcommand("export", "write the cards of a pack as text");
    exportCommand->add_option("-f,--format", exportFormat, "text, tsv, csv, json or crib")
        ->check(CLI::IsMember({"text", "tsv", "csv", "json", "crib"}));
    exportCommand->add_option("-o,--output", exportOutput, "the file to write (default: stdout)");
    exportCommand->add_flag("--force", exportForce, "replace OUT if it exists");
    exportCommand->add_option("pack", exportPack, "the pack")->required();

    std::vector<std::string> checkPacks;
    auto* checkCommand = app.add_subcommand("check", "report every fault of the packs");
    checkCommand->add_option("packs", checkPacks, "the packs")->required();

    std::string repairOutput, repairPack;
    bool repairForce = false;
    auto* repairCommand = app.add_subcommand("repair", "write a mended copy of a pack");
    repairCommand->add_option("-o,--output", repairOutput, "the mended pack")->required();
    repairCommand->add_flag("--force", repairForce, "replace OUT if it exists");
    repairCommand->add_option("pack", repairPack, "the damaged pack")->required();

    std::string listPack;
    auto* listCommand = app.add_subcommand("list", "one line per card: number, tab, reference");
    listCommand->add_option("pack", listPack, "the pack")->required();

    std::size_t splitSize = kDrillCapacity;
    std::string splitPack;
    bool splitForce = false;
    auto* splitCommand = app.add_subcommand("split", "cut a pack into NAME-1.PAK, NAME-2.PAK...");
    splitCommand->add_option("--size", splitSize, "cards per pack (default 120)");
    splitCommand->add_flag("--force", splitForce, "replace packs that exist");
    splitCommand->add_option("pack", splitPack, "the pack")->required();

    std::string mergeOutput;
    std::vector<std::string> mergePacks;
    bool mergeForce = false;
    auto* mergeCommand = app.add_subcommand("merge", "put the cards of packs into one");
    mergeCommand->add_option("-o,--output", mergeOutput, "the pack to write")->required();
    mergeCommand->add_flag("--force", mergeForce, "replace OUT if it exists");
    mergeCommand->add_option("packs", mergePacks, "the packs, in order")->required();

    std::string deletePack;
    std::vector<std::size_t> deleteNumbers;
    auto* deleteCommand = app.add_subcommand("delete", "remove cards by number (see list)");
    deleteCommand->add_option("pack", deletePack, "the pack")->required();
    deleteCommand->add_option("numbers", deleteNumbers, "card numbers, from 1")->required();

    auto* biblesCommand = app.add_subcommand("bibles", "list the installed Bible texts");

    VersesRequest verses;
    auto* versesCommand =
        app.add_subcommand("verses", "make cards from references, with the text of a Bible");
    versesCommand->add_option("--bible", verses.bible, "abbreviation or module name (KJV)");
    versesCommand->add_flag("--keep-case", verses.keepCase, "keep the book names' letter case");
    versesCommand->add_option("-r,--references", verses.referenceFile,
                              "a file of references, one or more a line");
    versesCommand->add_option("-o,--output", verses.output, "the pack to write (default: stdout)");
    versesCommand->add_flag("--append", verses.append, "add the cards after those of OUT");
    versesCommand->add_flag("--force", verses.force, "replace OUT if it exists");
    versesCommand->add_option("references", verses.references, "\"John 3:16; Rom 6:23\" ...");

    // due and stats read the same packs and history, as on the same day.
    auto reviewOptions = [](CLI::App* command, ReviewRequest& r) {
        command->add_option("packs", r.packs, "the packs to review")->required();
        command->add_option("--date", r.date, "as on this day (YYYY-MM-DD; default today)");
        command->add_option("--history", r.history, "the grade history to read");
    };
    ReviewRequest due;
    auto* dueCommand =
        app.add_subcommand("due", "write the cards due for review today into one pack");
    reviewOptions(dueCommand, due);
    dueCommand->add_option("-o,--output", due.output, "the pack to write (default: DUE.PAK)");
    dueCommand
        ->add_option("--direction", due.directions, "ref-to-verse, verse-to-ref or both (default)")
        ->check(CLI::IsMember({"ref-to-verse", "verse-to-ref", "both"}));
    dueCommand->add_option("--max", due.max, "at most N cards, the most overdue (default 120)")
        ->check(CLI::PositiveNumber);
    dueCommand->add_flag("--force", due.force, "replace OUT if it exists");

    ReviewRequest stats;
    auto* statsCommand =
        app.add_subcommand("stats", "each card's grades and boxes, and the last 30 days");
    reviewOptions(statsCommand, stats);

    std::string helpTopic;
    auto* helpCommand = app.add_subcommand("help", "show the help of a command");
    helpCommand->add_option("command", helpTopic, "the command");

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        const int code = app.exit(e);
        return code == 0 ? kDone : kUsage;
    }
    try {
        if (*helpCommand) {
            if (helpTopic.empty()) {
                std::cout << app.help();
                return kDone;
            }
            for (const CLI::App* command : app.get_subcommands({})) {
                if (command->get_name() == helpTopic) {
                    std::cout << command->help(kProgram);
                    return kDone;
                }
            }
            throw UsageError{"no command '" + helpTopic + "'"};
        }
        if (*importCommand) return runImport(imp);
        if (*biblesCommand) return runBibles();
        if (*versesCommand) return runVerses(verses);
        if (*exportCommand) return runExport(exportFormat, exportOutput, exportForce, exportPack);
        if (*checkCommand) return runCheck(checkPacks);
        if (*repairCommand) return runRepair(repairOutput, repairForce, repairPack);
        if (*listCommand) return runList(listPack);
        if (*splitCommand) return runSplit(splitSize, splitForce, splitPack);
        if (*mergeCommand) return runMerge(mergeOutput, mergeForce, mergePacks);
        if (*deleteCommand) return runDelete(deletePack, deleteNumbers);
        if (*dueCommand) return runDue(due);
        if (*statsCommand) return runStats(stats);
    } catch (const UsageError& e) {
        report("", e.message);
        std::fprintf(stderr, "Try '%s --help'.\n", kProgram);
        return kUsage;
    } catch (const std::bad_alloc&) {
        report(gFileInHand, "out of memory");
        return kRefused;
    }
    return kUsage;
}

}  // namespace
}  // namespace vk::packtool

int main(int argc, char** argv) {
    return vk::packtool::run(argc, argv);
}

#include "packtool/commands/support.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "packtool/formats/output.h"
#include "platform/mapped_file.h"
#include "platform/standard_output.h"

namespace vk::packtool {

void report(const std::string& file, int line, int column, const std::string& message) {
    std::string place = file;
    if (line > 0) place.append(":").append(std::to_string(line));
    if (line > 0 && column > 0) place.append(":").append(std::to_string(column));
    std::fprintf(stderr, "%s: %s%s%s\n", kProgram, place.c_str(), place.empty() ? "" : ": ",
                 message.c_str());
}

void report(const std::string& file, const std::string& message) {
    report(file, 0, 0, message);
}

// A pack of exactly kDrillCapacity cards gives no warning.
void warnAboutCapacity(const std::string& name, std::size_t cards) {
    if (cards <= kDrillCapacity) return;
    report(name, "warning: " + std::to_string(cards) +
                     " cards; the drill loads only the first 120 (split helps)");
}

// Any name not listed falls through to Text, so an unknown one is not noticed here.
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

// Set before the file is opened, so it names the right one even when the reading throws.
std::string gFileInHand;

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

bool readPackPieces(const std::string& name,
                    const std::function<void(std::string_view, PackKind)>& use) {
    PackInput input(name);
    return input.read([&use](std::string_view part, int, PackKind kind) { use(part, kind); })
        .has_value();
}

std::optional<PackKind> PackInput::kind() {
    if (kind_ || failed_) return kind_;
    kind_ = kindByName(name_);
    if (kind_) return kind_;
    // A file can be read twice: once for its shape, then for its records.
    if (name_ != kStandardStream && MappedFile::mappable(name_)) {
        PackParts parts(name_);
        failed_ = !parts.opened();
        ShapeOfBytes shape;
        while (!failed_) {
            const auto part = parts.next();
            failed_ = !part;
            if (!part || part->empty()) break;
            shape.add(*part);
        }
        if (!failed_) kind_ = shape.kind();
        return kind_;
    }
    whole_ = readInput(name_);
    failed_ = !whole_;
    if (whole_) kind_ = kindByBytes(*whole_);
    return kind_;
}

std::optional<std::size_t> PackInput::read(const Use& use) {
    const auto kind = this->kind();
    if (!kind) return std::nullopt;
    if (whole_) {
        if (!whole_->empty()) use(*whole_, 1, *kind);
        return whole_->size();
    }
    PackParts parts(name_, *kind);
    if (!parts.opened()) return std::nullopt;
    while (true) {
        const auto part = parts.next();
        if (!part) return std::nullopt;
        if (part->empty()) return parts.bytesRead();
        use(*part, parts.firstCard(), *kind);
    }
}

void forEachRecord(std::string_view part, PackKind kind,
                   const std::function<void(std::string_view record)>& use) {
    const auto length = static_cast<std::size_t>(recordLength(kind));
    const auto count =
        static_cast<std::size_t>(recordCount(kind, static_cast<std::int64_t>(part.size())));
    for (std::size_t n = 0; n < count; ++n) {
        const std::string_view record = part.substr(n * length, length);
        if (record.size() == length) {
            use(record);
            continue;
        }
        std::string completed(record);
        completed.resize(length, ' ');
        use(completed);
    }
}

std::optional<PackRecords> readPackRecords(const std::string& name) {
    const auto bytes = readInput(name);
    if (!bytes) return std::nullopt;
    PackRecords pack;
    pack.kind = kindByName(name).value_or(kindByBytes(*bytes));
    pack.records = recordsOf(*bytes, pack.kind);
    if (pack.kind == PackKind::Classic) {
        // Rebuilt from their texts, as the drill reads them: every separator in its place.
        for (std::string& record : pack.records) record = toRecord(fromRecord(record));
    } else if (const std::size_t whole = bytes->size() / kUnicodeRecordLength;
               pack.records.size() > whole) {
        // A partial last record is completed as a blank record's tail, separators and all.
        static const std::string kBlank = buildUnicodeRecord("", {}).bytes;
        // With two whole records and 10 bytes more, present is 10: those bytes stay, and the blank
        // record supplies everything from offset 10 on.
        const std::size_t present = bytes->size() % kUnicodeRecordLength;
        pack.records.back().replace(present, std::string::npos, kBlank, present);
    }
    return pack;
}

std::string referenceText(std::string_view record, PackKind kind) {
    return formats::shownUtf8(fromRecord(record, kind).reference, kind == PackKind::Unicode);
}

// Refused cards are reported and left out of the result, and the loop goes on. The caller must
// look at refused, which is added to and not reset, before it writes the bytes. firstNumber is the
// number the first record has in messages.
std::string recordsAs(const PackRecords& pack, const std::string& name, PackKind kind, bool fold,
                      std::size_t& refused, int firstNumber) {
    std::string bytes;
    int number = firstNumber - 1;
    for (const std::string& record : pack.records) {
        ++number;
        // A record already of the wanted kind is copied byte for byte and cannot be refused.
        if (pack.kind == kind) {
            bytes += record;
            continue;
        }
        const Card card = fromRecord(record, pack.kind);
        std::optional<std::string> message;
        if (kind == PackKind::Unicode) {
            const UnicodeRecordResult made = toUnicodeRecord(toUnicodeCard(card));
            if (made)
                bytes += made.bytes;
            else
                message = made.refusal->message;
        } else {
            const ClassicCard classic = toClassicCard(card, fold);
            if (classic.card) {
                bytes += toRecord(*classic.card);
            } else {
                const int field = classic.error.line;
                message = (field == 0 ? std::string("reference")
                                      : "verse line " + std::to_string(field)) +
                          ", column " + std::to_string(classic.error.column) + ": " +
                          classic.error.message;
            }
        }
        if (message) {
            report(name, "card " + std::to_string(number) + ", " + *message);
            ++refused;
        }
    }
    return bytes;
}

// The name serves only for reading; cardsOf gets nothing but the bytes.
std::optional<std::vector<Card>> readPack(const std::string& name) {
    const auto bytes = readInput(name);
    if (!bytes) return std::nullopt;
    return cardsOf(*bytes);
}

// A name that tells no kind gives a classic pack.
PackKind outputKind(const std::string& name) {
    return packKindOf(name).value_or(PackKind::Classic);
}

std::optional<PackKind> kindByName(const std::string& name) {
    return name == kStandardStream ? std::nullopt : packKindOf(name);
}

// Classic wins when the bytes fit both shapes or neither; only bytes that fit the Unicode shape
// alone are Unicode.
PackKind kindByBytes(std::string_view bytes) {
    return isUnicodePackShaped(bytes) && !isPackShaped(bytes) ? PackKind::Unicode
                                                              : PackKind::Classic;
}

// A failed open is reported here and leaves file_ null, which next() answers with no value.
PackParts::PackParts(const std::string& name, PackKind kind)
    : name_(name), recordLength_(static_cast<std::size_t>(recordLength(kind))) {
    gFileInHand = name;
    if (name == kStandardStream) {
        file_ = stdin;
        return;
    }
    file_ = std::fopen(name.c_str(), "rb");
    if (!file_) report(name, std::strerror(errno));
}

PackParts::~PackParts() {
    // Standard input was not opened here, so it is not closed here.
    if (file_ && file_ != stdin) std::fclose(file_);
}

std::optional<std::string_view> PackParts::next() {
    // Parts grow from a few records to a mebibyte's worth: a small pack is read without
    // touching more memory than it needs, a large one in few calls.
    constexpr std::size_t kLargestPart = 1 << 20;
    const std::size_t largestPart =
        std::max<std::size_t>(kLargestPart / recordLength_, 1) * recordLength_;
    if (!file_) return std::nullopt;
    firstCard_ = static_cast<int>(bytesRead_ / recordLength_) + 1;
    const std::size_t part =
        buffer_.empty() ? 8 * recordLength_ : std::min(2 * buffer_.size(), largestPart);
    buffer_.resize(part);
    std::size_t got = 0;
    // A short read is not the end: a pipe gives what it has.
    while (got < part) {
        const std::size_t more = std::fread(buffer_.data() + got, 1, part - got, file_);
        if (more == 0) break;
        got += more;
    }
    if (std::ferror(file_)) {
        report(name_, std::strerror(errno));
        return std::nullopt;
    }
    bytesRead_ += got;
    return std::string_view(buffer_.data(), got);
}

bool Output::claim(bool existingWanted) {
    if (toStandardOutput() && content_ == Content::Pack && standardOutputIsTerminal())
        throw UsageError{
            "a pack is not written to a terminal; give -o FILE or redirect "
            "standard output"};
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
    // A device, a FIFO or a socket is written to directly.
    placedWhole_ = !fileExists(name_) || MappedFile::mappable(name_);
    return true;
}

// Bytes may come in several calls; only the one with last set flushes standard output or commits
// the file.
bool Output::write(std::string_view bytes, bool last) {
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

// All Unicode records are built before the first write, so one refused card leaves nothing
// written.
int writeCards(Output& out, bool append, const std::vector<Card>& cards, PackKind kind) {
    if (kind == PackKind::Classic) return writeRecords(out, append, packBytes(cards));
    std::string records;
    records.reserve(cards.size() * kUnicodeRecordLength);
    for (std::size_t n = 0; n < cards.size(); ++n) {
        const UnicodeRecordResult record = toUnicodeRecord(cards[n]);
        if (!record) {
            report(out.name(), "card " + std::to_string(n + 1) + ": " + record.refusal->message);
            return kRefused;
        }
        records += record.bytes;
    }
    return writeRecords(out, append, records, kind);
}

int writeRecords(Output& out, bool append, std::string_view records, PackKind kind) {
    const auto length = static_cast<std::size_t>(recordLength(kind));
    std::size_t total = records.size() / length;
    if (append && fileExists(out.name())) {
        const auto old = readInput(out.name());
        if (!old) return kRefused;
        // Appending after a partial record would shift every new record off its boundary, so such
        // a pack is refused.
        if (old->size() % length != 0) {
            report(out.name(), "not a whole number of records; mend it with repair first");
            return kRefused;
        }
        // The warning counts old and new cards together: 100 there and 30 added make 130. The old
        // bytes are written again in front of the new ones, as one whole.
        total += old->size() / length;
        if (!out.write(*old + std::string(records))) return kRefused;
    } else if (!out.write(records)) {
        return kRefused;
    }
    warnAboutCapacity(out.name(), total);
    return kDone;
}

namespace {

// What a pack writer gathers before it writes: large enough for few calls, small beside
// any large pack.
constexpr std::size_t kPieceBytes = 1 << 20;

}  // namespace

PackWriter::PackWriter(Output& out) : out_(out) {
    if (out_.placedWhole()) piece_.reserve(kPieceBytes);
}

bool PackWriter::add(std::string_view bytes) {
    if (failed_) return false;
    bytes_ += bytes.size();
    if (!out_.placedWhole()) {
        held_.append(bytes);
        return true;
    }
    piece_ += bytes;
    return piece_.size() < kPieceBytes || flush(false);
}

bool PackWriter::finish() {
    return !failed_ && flush(true);
}

bool PackWriter::flush(bool last) {
    const std::string_view bytes = out_.placedWhole() ? std::string_view(piece_) : held_.view();
    if (!out_.write(bytes, last)) {
        failed_ = true;
        return false;
    }
    piece_.clear();
    return true;
}

GrowingBytes::~GrowingBytes() {
    std::free(data_);
}

// The bytes must not lie in this object's own block, which realloc may move.
void GrowingBytes::append(std::string_view bytes) {
    if (size_ + bytes.size() > capacity_) {
        // Growing by half and 4096 keeps many small appends from reallocating each time. From
        // empty, 10 bytes reserve 4096; a full 4096 grows to 10240 for one byte more.
        const std::size_t wanted = std::max(size_ + bytes.size(), capacity_ + capacity_ / 2 + 4096);
        // realloc, not a new block and a copy: a block this large is moved by remapping.
        void* grown = std::realloc(data_, wanted);
        // When realloc fails the old block is still valid and still in data_, so the destructor
        // frees it.
        if (!grown) throw std::bad_alloc();
        data_ = static_cast<char*>(grown);
        capacity_ = wanted;
    }
    // Skipped for empty input, since memcpy must not be given a null pointer even for a length of
    // 0, and data_ is null until something was allocated.
    if (!bytes.empty()) std::memcpy(data_ + size_, bytes.data(), bytes.size());
    size_ += bytes.size();
}

}  // namespace vk::packtool

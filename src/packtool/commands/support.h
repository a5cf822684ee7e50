#pragma once
// What the commands of versekit-pack share: messages, exit status, reading inputs and
// writing outputs safely.
#include <cstddef>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "packtool/card.h"
#include "packtool/formats.h"
#include "packtool/pack_shape.h"
#include "platform/safe_file.h"
#include "records/pack_record.h"

namespace vk::packtool {

inline constexpr const char* kProgram = "versekit-pack";
inline constexpr int kDone = 0;
inline constexpr int kRefused = 1;
inline constexpr int kUsage = 2;
inline constexpr std::size_t kDrillCapacity = kCardCapacity;
inline const std::string kStandardStream = "-";
// --fold, for every command that writes classic packs.
inline constexpr const char* kFoldHelp = "write letters like Á as A in a classic pack";

// A wrong use of the command line, found after CLI11 had its say: main reports it and
// exits with kUsage.
struct UsageError {
    std::string message;
};

// A command asked for that there is none of, by `help NAME` or as the command itself.
struct UnknownCommand {
    std::string name;
};

// "versekit-pack: FILE:LINE:COLUMN: message", the place left out where it has no meaning.
void report(const std::string& file, int line, int column, const std::string& message);
void report(const std::string& file, const std::string& message);

void warnAboutCapacity(const std::string& name, std::size_t cards);

Format formatNamed(const std::string& name);

std::string readStandardInput();
// The bytes of a file or of standard input; reports and returns nothing on failure.
std::optional<std::string> readInput(const std::string& name);
std::optional<std::vector<Card>> readPack(const std::string& name);
// A pack passes through in pieces of whole records (the partial last one in the last
// piece), so that a command that reads it once never holds all of it; reports and returns
// false on failure. Its kind is told by its name or, when the name does not say, by the
// shape of its bytes: a file is read once for that before its pieces, standard input and
// other streams, which cannot be read twice, are read whole.
bool readPackPieces(const std::string& name,
                    const std::function<void(std::string_view, PackKind)>& use);

// A pack read as readPackPieces reads it, its kind known before its first piece.
class PackInput {
  public:
    explicit PackInput(std::string name) : name_(std::move(name)) {}

    // Told by the name, or else by the shape of the bytes; nothing after a failure
    // (reported).
    std::optional<PackKind> kind();
    // Each piece with the number of its first card (from 1), then the pack's length;
    // nothing after a failure (reported, after the pieces read before it).
    using Use = std::function<void(std::string_view part, int firstCard, PackKind kind)>;
    std::optional<std::size_t> read(const Use& use);

  private:
    std::string name_;
    std::optional<PackKind> kind_;
    std::optional<std::string> whole_;  // a stream, read whole for its shape
    bool failed_ = false;
};

// The records of a part of a pack, each whole: a partial last one that counts completed with
// spaces, as recordsOf has it.
void forEachRecord(std::string_view part, PackKind kind,
                   const std::function<void(std::string_view record)>& use);

// The records of a pack of either kind, each whole (a partial last one that counts
// completed with spaces), as they are stored.
struct PackRecords {
    PackKind kind = PackKind::Classic;
    std::vector<std::string> records;
};
std::optional<PackRecords> readPackRecords(const std::string& name);

// A card's reference as UTF-8 without its padding, its controls named (formats::shownUtf8):
// what list, delete and stats show of a card.
std::string referenceText(std::string_view record, PackKind kind);

// The records of a pack in the kind an output asks for: as they are when the kinds agree,
// converted when not (into a classic pack with `fold` for letters it lacks, each card it
// cannot hold reported and counted in `refused`).
std::string recordsAs(const PackRecords& pack, const std::string& name, PackKind kind, bool fold,
                      std::size_t& refused, int firstNumber = 1);
// The file being read when memory runs out.
extern std::string gFileInHand;

// The kind of pack an output's name asks for: classic unless it is *.PKU (standard output
// included).
PackKind outputKind(const std::string& name);
// The kind an input's name says, nothing for standard input and names of neither kind.
std::optional<PackKind> kindByName(const std::string& name);
// The kind of a pack whose name does not say: Unicode when its bytes have the shape of a
// Unicode pack and not that of a classic one, classic otherwise.
PackKind kindByBytes(std::string_view bytes);

// A pack, or standard input, read a part at a time: whole records each time but for a
// partial record at the very end, so that a pack of any size is gone through in little
// memory.
class PackParts {
  public:
    // Reports and holds no file when it cannot be opened.
    explicit PackParts(const std::string& name, PackKind kind = PackKind::Classic);
    ~PackParts();
    PackParts(const PackParts&) = delete;
    PackParts& operator=(const PackParts&) = delete;

    bool opened() const { return file_ != nullptr; }
    // The next records; empty at the end, and nothing after a failure (reported).
    std::optional<std::string_view> next();
    // The number of the first card of the part `next` gave last, from 1.
    int firstCard() const { return firstCard_; }
    std::size_t bytesRead() const { return bytesRead_; }

  private:
    std::string name_;
    std::size_t recordLength_;
    std::FILE* file_ = nullptr;
    std::string buffer_;
    std::size_t bytesRead_ = 0;
    int firstCard_ = 1;
};

// What an output holds: the bytes of a pack are never written to a terminal.
enum class Content { Pack, Text };

// Where a command writes: standard output, or a file replaced safely.
class Output {
  public:
    Output(std::string name, bool force, Content content = Content::Pack)
        : name_(std::move(name)), force_(force), content_(content), file_(name_) {}

    bool toStandardOutput() const { return name_.empty() || name_ == kStandardStream; }
    const std::string& name() const { return toStandardOutput() ? kStandardStream : name_; }

    // Checks that the file may be written and locks it if it exists, before anything is
    // read from it or written: false after a report. A pack for standard output when that
    // is a terminal is a UsageError.
    bool claim(bool existingWanted = false);
    // The whole output, or a piece of it: `last` false for every piece but the last.
    bool write(std::string_view bytes, bool last = true);
    // Whether what is written is put in place only once the last piece is in (a file
    // replaced through a temporary one), so that a command may stop half-way; standard
    // output and other streams get each piece as it is written.
    bool placedWhole() const { return placedWhole_; }

  private:
    std::string name_;
    bool force_;
    Content content_;
    OutputFile file_;
    bool placedWhole_ = false;
};

// Writes new cards to a claimed output, after the cards already there with `append`.
int writeCards(Output& out, bool append, const std::vector<Card>& cards,
               PackKind kind = PackKind::Classic);
int writeRecords(Output& out, bool append, std::string_view records,
                 PackKind kind = PackKind::Classic);

// Bytes that grow by appending without ever being copied whole: the C library moves a
// large block by remapping its pages, so a pack of any size never stands in memory twice
// on its way to the file.
class GrowingBytes {
  public:
    GrowingBytes() = default;
    ~GrowingBytes();
    GrowingBytes(const GrowingBytes&) = delete;
    GrowingBytes& operator=(const GrowingBytes&) = delete;

    void append(std::string_view bytes);
    std::string_view view() const { return {data_, size_}; }
    std::size_t size() const { return size_; }

  private:
    char* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

// The records of a pack written to a claimed output as they are made, a piece at a time,
// so that a pack of any size is written in little memory. Nothing is in place before
// `finish`: a command that stops before leaves the output as it was. An output that is
// not placed whole gets everything at `finish`, held until then.
class PackWriter {
  public:
    explicit PackWriter(Output& out);
    // False once a write has failed (reported); nothing more is written then.
    bool add(std::string_view bytes);
    bool finish();
    std::size_t bytes() const { return bytes_; }

  private:
    bool flush(bool last);

    Output& out_;
    std::string piece_;
    GrowingBytes held_;
    std::size_t bytes_ = 0;
    bool failed_ = false;
};

}  // namespace vk::packtool

#include "packtool/commands/support.h"

#include <cerrno>
#include <cstdio>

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

void warnAboutCapacity(const std::string& name, std::size_t cards) {
    if (cards <= kDrillCapacity) return;
    report(name, "warning: " + std::to_string(cards) +
                     " cards; the drill loads only the first 120 (split helps)");
}

Format formatNamed(const std::string& name) {
    if (name == "tsv") return Format::Tsv;
    if (name == "csv") return Format::Csv;
    if (name == "json") return Format::Json;
    if (name == "crib") return Format::Crib;
    return Format::Text;
}

std::string trimmedRight(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

std::string readStandardInput() {
    std::string bytes;
    char buffer[65536];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, stdin)) > 0) bytes.append(buffer, got);
    return bytes;
}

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

std::optional<std::vector<Card>> readPack(const std::string& name) {
    const auto bytes = readInput(name);
    if (!bytes) return std::nullopt;
    return cardsOf(*bytes);
}

bool Output::claim(bool existingWanted) {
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

}  // namespace vk::packtool

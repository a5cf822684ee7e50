#pragma once
// Checking and mending a pack as bytes, the way versekit-pack's check and repair commands
// see it. Pure functions of the bytes: the caller reads the file and writes the result.
#include <string>
#include <string_view>
#include <vector>

#include "records/unicode_record.h"

namespace vk::packtool {

struct Finding {
    enum class Place {
        Reference,
        Line,
        Card
    };             // "card N, reference" / "card N, line L" / "card N"
    int card = 0;  // 1-based
    Place place = Place::Card;
    int line = 0;         // 1..6 for Place::Line
    bool fault = true;    // false: a warning
    std::string message;  // short lower-case English
};

// Every fault and warning of the pack, in card order; within a card the card itself comes
// first, then the reference, then lines 1 to 6. A partial last record is checked only as
// far as it goes. A text with several control bytes (or several "\") is reported once,
// with the column of every one.
// A pack read in pieces is checked a piece at a time: `bytes` then starts at card
// `firstCard`, and every piece but the last is a whole number of records.
// A Unicode pack's fields are checked as its fields are built: invalid UTF-8 and whatever
// else such a field refuses is a fault too.
std::vector<Finding> checkPack(std::string_view bytes, int firstCard = 1,
                               PackKind kind = PackKind::Classic);

// The same for a part of a pack read in parts: whole records from card `firstCard` on, a
// partial record only at the end of the last part.
void checkRecords(std::string_view bytes, int firstCard, std::vector<Finding>& out,
                  PackKind kind = PackKind::Classic);

// "card N, reference: message", "card N, line L: message" or "card N: message", with
// "warning: " before a warning's message.
std::string describe(const Finding& finding);

struct RepairResult {
    std::string bytes;
    std::vector<std::string> changes;  // each described like a finding, in card order
    // The faults the mended copy still has (a blank reference: nothing can be put there),
    // each described like a finding with a note that it is not mended.
    std::vector<std::string> unmended;
};

// A mended copy: every separator in place, control bytes in texts turned into spaces, a
// partial last record completed as a blank record's tail when the drill reads it as a card
// and dropped when it does not. A field of a Unicode pack that still has a fault then (bytes
// that are not UTF-8, a character it refuses, more columns or bytes than it holds) is
// written as the editor writes it back: each such byte and character as U+FFFD, cut by whole
// characters to its columns and bytes, in NFC. Blank references and "\" in a text that has
// no other fault are left as they are, so a pack without any other fault comes back
// unchanged and without changes; every other field stays byte for byte as it was.
RepairResult repairPack(std::string_view bytes, PackKind kind = PackKind::Classic);

}  // namespace vk::packtool

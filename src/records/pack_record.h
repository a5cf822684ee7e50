#pragma once
// The 441-byte pack record: a 15-character reference and six 70-character verse lines,
// each line preceded by the separator "\".
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace vk {

inline constexpr int kPackRecordLength = 441;
inline constexpr int kReferenceWidth = 15;
inline constexpr int kVerseWidth = 70;
inline constexpr char kLineSeparator = '\\';

// The cards of a pack the drill, the retest and the printout load: the card arrays hold
// slots 1 to 120 (slot 0 is never used), and the cards after these stay in the file.
inline constexpr int kCardCapacity = 120;

// Offset of verse line k (0..5) together with the separator in front of it.
constexpr int verseFieldOffset(int k) {
    return kReferenceWidth + (kVerseWidth + 1) * k;
}

// Records in a file of `length` bytes: the quotient rounded to the nearest whole number.
// 64-bit and free of overflow for every length a file can have.
std::int64_t recordCount(std::int64_t length);

// Whether every separator position of the records (offsets 15, 86, ... 370 of each) that
// lies inside `bytes`, which start at `offset` of a file, holds the separator.
bool separatorsInPlace(std::string_view bytes, std::int64_t offset);

// A file is pack-shaped when it is empty, or when it is at least 16 bytes long and every
// separator position inside it, the last partial record's included, holds the separator.
// Records written into any other file would corrupt it.
bool isPackShaped(std::string_view bytes);

struct PackRecord {
    std::string reference;             // 15 characters as stored
    std::array<std::string, 6> lines;  // 71 characters each, separator first

    // Reads by position; a short text reads as if filled with spaces.
    static PackRecord fromBytes(const std::string& bytes);
};

// Builds the record text from the reference and the six verse lines (without
// separators), filled or cut to their widths and to 441 bytes.
std::string buildRecord(const std::string& reference, const std::array<std::string, 6>& lines);

}  // namespace vk

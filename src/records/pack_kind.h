#pragma once
// The two kinds of pack file, low enough for the session state and the file code to name.

namespace vk {

// Classic: *.PAK, 441-byte records of code page 437 (packs/pack_record.h). Unicode: *.PKU,
// 1,746-byte records of UTF-8 (packs/unicode_record.h).
enum class PackKind { Classic, Unicode };

// A card of either kind: a reference and six verse lines.
inline constexpr int kVerseLines = 6;

}  // namespace vk

#pragma once
// Where the card screen shows a card: the reference row, the six verse rows and the
// prompt lines.
#include "records/pack_record.h"

namespace vk {

inline constexpr int kReferenceRow = 7;
inline constexpr int kReferenceColumn = 36;
inline constexpr int kFirstVerseRow = 8;
inline constexpr int kVerseColumn = 6;
inline constexpr int kPromptColumn = 15;
inline constexpr int kFirstPromptRow = 19;

}  // namespace vk

#pragma once
// Which side of a card was asked and how the user graded the answer: one type each, shared
// by the drill, the grade history it writes and the schedule versekit-pack reads from it.

namespace vk {

// The side shown first. The value indexes whatever is kept per direction.
enum class Direction { ReferenceToVerse = 0, VerseToReference = 1 };

// The user's grade of a revealed card. An instant review asks the same card again: it is
// neither counted nor kept in the history.
enum class Grade { Correct, Missed, InstantReview };

}  // namespace vk

/*
 * Turns counts into score and status bar text; asked must not be 0.
 */
#include "drill/score.h"

#include "screen/cell_screen.h"

namespace vk {

int roundedScore(int correct, int asked) {
    const int numerator = 100 * correct;
    int quotient = numerator / asked;
    // In 1 of 8, 12 remainder 4 is a tie and stays 12; in 3 of 8, 37 remainder 4 becomes 38.
    const int twiceRemainder = 2 * (numerator % asked);
    if (twiceRemainder > asked || (twiceRemainder == asked && quotient % 2 == 1)) ++quotient;
    return quotient;
}

std::string scoreValueText(int percent) {
    return percent == 100 ? "100%" : numberText(percent) + "% ";
}

std::string versesLeftText(int count) {
    return count == 1 ? " VERSES LEFT = 1 " : "VERSES LEFT = " + numberText(count);
}

}  // namespace vk

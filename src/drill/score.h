#pragma once
// Pure rules of the score and the status bar.
#include <string>

namespace vk {

// correct x 100 / asked, rounded to the nearest whole number, a half to the even one.
int roundedScore(int correct, int asked);
// "100%", or the number in the system's form followed by "% ".
std::string scoreValueText(int percent);
// " VERSES LEFT = 1 " for one card, otherwise "VERSES LEFT = " and the number.
std::string versesLeftText(int count);

}  // namespace vk

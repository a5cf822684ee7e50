#pragma once
// What a terminal smaller than 80x25 shows instead of the screen.
#include <string>
#include <vector>

namespace vk {

// The request to enlarge the terminal, wrapped at word boundaries into `columns` and at
// most `rows` lines; a terminal too small even for that gets one short line cut to fit.
std::vector<std::string> sizeNotice(int rows, int columns);

}  // namespace vk

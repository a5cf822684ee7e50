#include "drill/first_letters.h"

namespace vk {

std::string hiddenLine(std::string_view line) {
    std::string out(line);
    for (char& c : out)
        if (isWordCharacter(static_cast<unsigned char>(c))) c = '_';
    return out;
}

FirstLetters::FirstLetters(std::span<const std::string> lines) : words_(wordsOfLines(lines)) {
    for (const Word& w : words_)
        firsts_.push_back(foldCharacter(static_cast<unsigned char>(lines[w.line][w.start])));
}

FirstLetters::Step FirstLetters::press(const std::string& key) {
    if (finished() || key.size() != 1 || !isWordCharacter(static_cast<unsigned char>(key[0])))
        return Step::Ignored;
    const bool right = foldCharacter(static_cast<unsigned char>(key[0])) == firsts_[shown_];
    right_.push_back(right);
    ++shown_;
    if (!right) ++misses_;
    return right ? Step::Right : Step::Wrong;
}

void FirstLetters::giveUp() {
    while (!finished()) {
        right_.push_back(false);
        ++shown_;
        ++misses_;
    }
}

}  // namespace vk

#pragma once
// Recall by first letters, apart from any screen: the verse hidden word by word, and the
// words shown one by one as their first letters are typed.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "drill/word_check.h"

namespace vk {

// A verse line as first asked: every letter and digit a "_" (a wide one two), the rest as
// it is.
std::string hiddenLine(std::string_view line, PackKind kind = PackKind::Classic);

class FirstLetters {
  public:
    explicit FirstLetters(std::span<const std::string> lines, PackKind kind = PackKind::Classic);

    enum class Step { Right, Wrong, Ignored };
    // A letter or digit shows the next word, right when it is the word's first letter
    // (letter case and accents not counting); every other key is ignored.
    Step press(const std::string& key);
    // Shows the words left, each as a miss.
    void giveUp();

    // A note line is shown as it stands and not asked, on a card that has a verse besides
    // (word_check.h's noteLines).
    bool isNote(int line) const {
        return line >= 0 && line < static_cast<int>(notes_.size()) && notes_[line];
    }

    bool finished() const { return shown_ == words_.size(); }
    std::size_t shown() const { return shown_; }
    int misses() const { return misses_; }
    const std::vector<Word>& words() const { return words_; }
    // Per word shown: whether its letter was right.
    const std::vector<bool>& right() const { return right_; }

  private:
    // The key's letter as compared, or "" when the key is no letter or digit.
    std::string letterOf(const std::string& key) const;

    PackKind kind_;
    std::vector<bool> notes_;
    std::vector<Word> words_;          // those asked
    std::vector<std::string> firsts_;  // each word's first letter as compared
    std::vector<bool> right_;
    std::size_t shown_ = 0;
    int misses_ = 0;
};

}  // namespace vk

#include "drill/answer_field.h"

#include "packs/pack_record.h"
#include "platform/key_text.h"

namespace vk {

std::optional<std::vector<std::string>> wrapAnswer(std::string_view text, int rows, int width) {
    std::vector<std::string> out(1);
    const auto full = static_cast<std::size_t>(width);
    for (const char c : text) {
        std::string& row = out.back();
        if (row.size() < full) {
            row += c;
            continue;
        }
        if (static_cast<int>(out.size()) == rows) return std::nullopt;
        if (c == ' ') {
            out.emplace_back();
            continue;
        }
        // The word at the end of the full row goes down with the new character, unless it
        // fills the whole row.
        std::string moved;
        const std::size_t space = row.find_last_of(' ');
        if (space != std::string::npos) {
            moved = row.substr(space + 1);
            row.erase(space + 1);
        }
        out.push_back(moved + c);
    }
    return out;
}

AnswerField::AnswerField(int rows, int width) : rows_(rows), width_(width), laidOut_(1) {}

AnswerKey AnswerField::press(const std::string& key) {
    if (key == key::kEnter || key == key::kEsc) return AnswerKey::Check;
    if (key == key::kBackspace || key == key::kLeft) {
        if (text_.empty()) return AnswerKey::Ignored;
        text_.pop_back();
        laidOut_ = *wrapAnswer(text_, rows_, width_);
        return AnswerKey::Erased;
    }
    if (key.size() != 1 || static_cast<unsigned char>(key[0]) < 32) return AnswerKey::Ignored;
    if (key[0] == kLineSeparator) return AnswerKey::Refused;
    auto wrapped = wrapAnswer(text_ + key, rows_, width_);
    if (!wrapped) return AnswerKey::Refused;
    text_ += key;
    laidOut_ = std::move(*wrapped);
    return AnswerKey::Typed;
}

}  // namespace vk

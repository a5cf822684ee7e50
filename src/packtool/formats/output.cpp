#include "packtool/formats/output.h"

#include "text/cp437.h"

namespace vk::packtool::formats {

std::string trimmedUtf8(std::string_view bytes, bool unicode) {
    std::string text = unicode ? std::string(bytes) : cp437::toUtf8(bytes);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

}  // namespace vk::packtool::formats

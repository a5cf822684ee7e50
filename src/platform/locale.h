#pragma once
// The user's character set, looked at in one place by both programs. Defined here: the
// program's start calls it, and code of its own elsewhere in the binary would cost the start
// a page fault's window of memory.
#include <langinfo.h>

#include <clocale>
#include <cstring>

namespace vk {

// Whether the character set in force is UTF-8.
inline bool localeIsUtf8() {
    const char* codeset = nl_langinfo(CODESET);
    return codeset && std::strcmp(codeset, "UTF-8") == 0;
}

// Takes the character set of the user's locale (LC_CTYPE alone: the other categories would
// cost a dozen file reads) and tells whether it is UTF-8.
inline bool adoptLocaleCharset() {
    std::setlocale(LC_CTYPE, "");
    return localeIsUtf8();
}

}  // namespace vk

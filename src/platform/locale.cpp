/*
 * Takes LC_CTYPE from the environment, then compares the resulting codeset name with exactly
 * "UTF-8", case included.
 */
#include "platform/locale.h"

#include <langinfo.h>

#include <clocale>
#include <cstring>

namespace vk {

bool adoptLocaleCharset() {
    std::setlocale(LC_CTYPE, "");
    return localeIsUtf8();
}

bool localeIsUtf8() {
    const char* codeset = nl_langinfo(CODESET);
    return codeset && std::strcmp(codeset, "UTF-8") == 0;
}

}  // namespace vk

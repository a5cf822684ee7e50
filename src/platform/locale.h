#pragma once
// The user's character set, looked at in one place by both programs.

namespace vk {

// Takes the character set of the user's locale (LC_CTYPE alone: the other categories would
// cost a dozen file reads) and tells whether it is UTF-8.
bool adoptLocaleCharset();

// Whether the character set in force is UTF-8.
bool localeIsUtf8();

}  // namespace vk

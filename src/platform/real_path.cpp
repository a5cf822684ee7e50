/*
 * Asks the system to resolve a name, and falls back on joining text when that fails.
 */
#include "platform/real_path.h"

#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

namespace vk {

std::string resolvedPath(const std::string& name) {
    char resolved[PATH_MAX];
    if (::realpath(name.c_str(), resolved)) return resolved;
    if (!name.empty() && name[0] == '/') return name;
    char folder[PATH_MAX];
    // Without a readable working folder the result stays relative.
    if (!::getcwd(folder, sizeof folder)) return name;
    return std::string(folder) + "/" + name;
}

}  // namespace vk

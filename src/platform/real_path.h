#pragma once
// The absolute path of a file as the grade history names its pack.
#include <string>

namespace vk {

// `name` (the system's own, UTF-8) as an absolute path with symbolic links resolved; made
// absolute by hand when the file is not there.
std::string resolvedPath(const std::string& name);

}  // namespace vk

#include "platform/shared_library.h"

#include <dlfcn.h>

namespace vk {

SharedLibrary::SharedLibrary(const std::string& soname)
    : handle_(::dlopen(soname.c_str(), RTLD_NOW | RTLD_LOCAL)) {
    if (!handle_) {
        const char* why = ::dlerror();
        error_ = why ? why : "cannot be opened";
    }
}

SharedLibrary::~SharedLibrary() {
    // Libraries such as libcups keep threads and handlers of their own: they stay loaded
    // until the program ends.
}

void* SharedLibrary::address(const char* name) const {
    return handle_ ? ::dlsym(handle_, name) : nullptr;
}

}  // namespace vk

#pragma once
// A shared library opened at run time, for parts of the program that are used seldom and
// would otherwise cost every start their loading.
#include <string>

namespace vk {

class SharedLibrary {
  public:
    // Opens the library by its soname; `loaded()` tells whether it is there.
    explicit SharedLibrary(const std::string& soname);
    ~SharedLibrary();
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    bool loaded() const { return handle_ != nullptr; }
    // Why the library could not be opened, in the loader's words.
    const std::string& error() const { return error_; }

    // Looks up a function, typed like its declaration: `bind(f, "name")`. False when the
    // library or the name is missing, and `f` is then null.
    template <typename Function>
    bool bind(Function*& f, const char* name) const {
        f = reinterpret_cast<Function*>(address(name));
        return f != nullptr;
    }

  private:
    void* address(const char* name) const;
    void* handle_ = nullptr;
    std::string error_;
};

}  // namespace vk

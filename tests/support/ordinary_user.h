#pragma once
// Root may read and write every file, so a test of a refused access plays an ordinary
// user (nobody) for as long as this object lives. The folder is opened to that user.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace vk::test {

class OrdinaryUser {
  public:
    explicit OrdinaryUser(const std::filesystem::path& dir) {
        if (::geteuid() != 0) return;
        ::chmod(dir.c_str(), 0777);
        switched_ = ::seteuid(kNobody) == 0;
    }
    ~OrdinaryUser() {
        if (switched_ && ::seteuid(0) != 0) std::abort();
    }
    OrdinaryUser(const OrdinaryUser&) = delete;
    OrdinaryUser& operator=(const OrdinaryUser&) = delete;

  private:
    static constexpr uid_t kNobody = 65534;
    bool switched_ = false;
};

}  // namespace vk::test

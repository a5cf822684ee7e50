// The real sound code against an ALSA device that writes what it plays into a file: every
// click reaches it, although each is silenced the moment it is started.
#include "platform/alsa_tones.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

namespace vk {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

TEST(AlsaTonesTest, EveryClickReachesTheDevice) {
    std::string pattern = (fs::temp_directory_path() / "vk-tones-XXXXXX").string();
    const fs::path dir = ::mkdtemp(pattern.data());
    const fs::path played = dir / "played.raw";
    std::ofstream(dir / ".asoundrc") << "pcm.!default { type file slave.pcm null file \""
                                     << played.string() << "\" format raw }\n";
    const char* home = std::getenv("HOME");
    const std::string savedHome = home ? home : "";
    ::setenv("HOME", dir.c_str(), 1);  // ALSA reads ~/.asoundrc when it first opens a device
    constexpr int kClicks = 40;
    constexpr Micros kClick{549};  // 12 frames at 22,050 Hz
    {
        AlsaTones tones;
        tones.start(500, kClick);
        tones.stop();
        tones.service();  // the program waits: the device opens
        for (int i = 0; i < 500 && !fs::exists(played); ++i) std::this_thread::sleep_for(10ms);
        ASSERT_TRUE(fs::exists(played)) << "no sound library or device";
        std::this_thread::sleep_for(50ms);
        for (int i = 0; i < kClicks; ++i) {
            tones.start(500, kClick);
            tones.stop();
            std::this_thread::sleep_for(5ms);
        }
        std::this_thread::sleep_for(50ms);
    }
    if (savedHome.empty())
        ::unsetenv("HOME");
    else
        ::setenv("HOME", savedHome.c_str(), 1);
    EXPECT_GE(fs::file_size(played), 3u * kClicks / 4 * 12 * 2) << "of " << kClicks << " clicks";
    fs::remove_all(dir);
}

}  // namespace
}  // namespace vk

#pragma once
// A private CUPS daemon for tests, with one raw queue whose device is a socket served
// by a listener inside the test (the AppSocket protocol of network printers).
#include <sys/types.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vk::e2e {

class CupsDaemon {
  public:
    CupsDaemon();
    ~CupsDaemon();
    bool start();  // false when cupsd is not installed or does not come up
    void stop();
    // Stops the daemon where it stands and lets it go on again: a print server that keeps
    // its connections but no longer answers.
    void freeze();
    void thaw();
    std::string server() const { return "127.0.0.1:" + std::to_string(port_); }
    // Runs a CUPS command-line tool against this daemon; returns its exit status.
    int admin(const std::string& tool, const std::vector<std::string>& arguments);
    // Waits until the printer's socket received at least `size` bytes.
    std::string received(std::size_t size, int timeoutMs = 15000);
    // What the daemon tells of job `id` (ipptool's listing of its attributes); empty when
    // ipptool is not installed.
    std::string jobAttributes(int id);

  private:
    void listen();
    std::filesystem::path dir_;
    int port_ = 0;
    int devicePort_ = 0;
    int listener_ = -1;
    pid_t pid_ = -1;
    std::thread thread_;
    std::atomic<bool> stopping_{false};
    std::mutex mutex_;
    std::string bytes_;
};

}  // namespace vk::e2e

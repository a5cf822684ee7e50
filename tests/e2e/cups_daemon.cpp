/*
 * Runs a private cupsd out of a temporary directory and captures what its print queue sends to the
 * device. start() writes the configuration, opens a loopback socket that plays the printer,
 * launches the daemon and points a queue at that socket. A background thread appends the incoming
 * bytes to a buffer shared under a mutex, which received() polls from the calling thread. stop(),
 * freeze() and thaw() act on the daemon by signal, while the destructor also ends the thread and
 * removes the directory.
 */
#include "cups_daemon.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <vector>

extern char** environ;

namespace vk::e2e {

namespace {

// Binding with port 0 left in the zeroed address makes the kernel pick an unused port, and
// getsockname reads that choice back.
int freePort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
}

bool accepting(int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::close(fd);
    return ok;
}

// Returns the child's pid, or -1 if it could not be started. The pointers in args borrow from
// argv, which outlives the call, and the closing null marks the end of the list. A bare name such
// as lpadmin is looked up in PATH.
pid_t spawn(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    if (::posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return -1;
    return pid;
}

}  // namespace

CupsDaemon::CupsDaemon() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vk-cups-XXXXXX").string();
    dir_ = ::mkdtemp(pattern.data());
    for (const char* sub : {"spool", "cache", "state", "log", "tmp"})
        std::filesystem::create_directory(dir_ / sub);
}

// The order matters: shutdown wakes a thread blocked in accept, and the descriptor is closed only
// after the join, so the thread never uses a number that has been given to another file.
CupsDaemon::~CupsDaemon() {
    stop();
    stopping_ = true;
    if (listener_ >= 0) ::shutdown(listener_, SHUT_RDWR);
    if (thread_.joinable()) thread_.join();
    if (listener_ >= 0) ::close(listener_);
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
}

bool CupsDaemon::start() {
    if (::access("/usr/sbin/cupsd", X_OK) != 0) return false;
    port_ = freePort();
    devicePort_ = freePort();
    std::ofstream(dir_ / "cupsd.conf")
        << "Listen 127.0.0.1:" << port_ << "\nLogLevel warn\nWebInterface No\nBrowsing No\n"
        << "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
        << "<Location /admin>\n  Order allow,deny\n  Allow all\n</Location>\n"
        << "<Policy default>\n  <Limit All>\n    Order allow,deny\n    Allow all\n  </Limit>\n"
        << "</Policy>\n";
    const std::string d = dir_.string();
    std::ofstream(dir_ / "cups-files.conf")
        << "ServerRoot " << d << "\nRequestRoot " << d << "/spool\nCacheDir " << d
        << "/cache\nStateDir " << d << "/state\nTempDir " << d << "/tmp\nErrorLog " << d
        << "/log/error_log\nAccessLog " << d << "/log/access_log\nPageLog " << d
        << "/log/page_log\nSystemGroup root\nSandboxing Relaxed\n";

    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(devicePort_));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The printer's socket is bound and listening before the daemon starts, so the queue has
    // something to connect to from its first job.
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return false;
    ::listen(listener_, 4);
    thread_ = std::thread([this] { listen(); });

    // With -f cupsd stays in the foreground, so pid_ is the daemon itself and can be signalled and
    // waited for.
    pid_ = spawn({"/usr/sbin/cupsd", "-f", "-c", d + "/cupsd.conf", "-s", d + "/cups-files.conf"});
    if (pid_ < 0) return false;
    // Up to 200 tries 50 ms apart give the daemon about 10 seconds to open its port.
    for (int i = 0; i < 200 && !accepting(port_); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (!accepting(port_)) return false;
    // Placed after -p, -E enables the queue and lets it accept jobs; before it, the same option
    // would ask for encryption. The second call makes vkq the default destination.
    return admin("lpadmin", {"-p", "vkq", "-E", "-v",
                             "socket://127.0.0.1:" + std::to_string(devicePort_)}) == 0 &&
           admin("lpadmin", {"-d", "vkq"}) == 0;
}

void CupsDaemon::stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGCONT);  // a frozen daemon takes SIGTERM only once it runs again
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
    // Forgetting the reaped pid turns a second stop(), such as the destructor's, into a no-op and
    // keeps later signals from reaching an unrelated process.
    pid_ = -1;
}

void CupsDaemon::freeze() {
    if (pid_ > 0) ::kill(pid_, SIGSTOP);
}

void CupsDaemon::thaw() {
    if (pid_ > 0) ::kill(pid_, SIGCONT);
}

int CupsDaemon::admin(const std::string& tool, const std::vector<std::string>& arguments) {
    std::vector<std::string> argv = {tool, "-h", server()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    pid_t pid = spawn(argv);
    if (pid < 0) return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A tool ended by a signal has no exit status and gives -1, as does one that could not be
    // started.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string CupsDaemon::jobAttributes(int id) {
    const std::string command = "ipptool -tv ipp://" + server() + "/jobs/" + std::to_string(id) +
                                " /usr/share/cups/ipptool/get-job-attributes.test 2>/dev/null";
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return {};
    std::string out;
    char buffer[4096];
    while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    ::pclose(pipe);
    return out;
}

// Connections are served one after another and their bytes run together in bytes_. The lock is
// held just for the append, so received() can look while read blocks.
void CupsDaemon::listen() {
    while (!stopping_) {
        int client = ::accept(listener_, nullptr, nullptr);
        if (client < 0) return;
        char buffer[4096];
        ssize_t n;
        while ((n = ::read(client, buffer, sizeof buffer)) > 0) {
            std::lock_guard lock(mutex_);
            bytes_.append(buffer, static_cast<size_t>(n));
        }
        ::close(client);
    }
}

// The size counts from the daemon's first byte, since bytes_ is not cleared between jobs. On
// timeout the shorter data is returned, so the caller must check it. A timeout of 120 ms checks at
// 0, 50 and 100 ms, then takes a last copy at about 150 ms.
std::string CupsDaemon::received(std::size_t size, int timeoutMs) {
    for (int waited = 0; waited < timeoutMs; waited += 50) {
        {
            std::lock_guard lock(mutex_);
            if (bytes_.size() >= size) return bytes_;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::lock_guard lock(mutex_);
    return bytes_;
}

}  // namespace vk::e2e

// The printer's library is opened at the first check; without it the check fails like a
// missing printer, and drilling and editing go on. A print server that stops answering
// keeps the program waiting no longer than the printer's patience, and the program is
// served meanwhile.
#include "platform/cups_printer.h"

#include <arpa/inet.h>
#include <cups/cups.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/file_error.h"
#include "platform/shared_library.h"

namespace vk {
namespace {

using Steady = std::chrono::steady_clock;
using std::chrono::milliseconds;

TEST(CupsPrinterTest, WithoutTheLibraryEveryCheckIsAnUnavailableDevice) {
    CupsPrinter printer("libcups-not-installed.so.2");
    for (int check = 0; check < 2; ++check) {
        try {
            printer.sendLine("check");
            FAIL() << "the check passed without a printer library";
        } catch (const FileError& e) {
            EXPECT_EQ(e.kind(), errorKind::kDeviceUnavailable);
        }
    }
    printer.discardJob();
    EXPECT_NO_THROW(printer.finishJob());
}

// A loopback port whose connections the kernel completes and whose requests it takes in,
// while nobody ever reads or answers them: a print server that was stopped.
class SilentServer {
  public:
    explicit SilentServer(int backlog) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(fd_, backlog);
        socklen_t length = sizeof addr;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &length);
        port_ = ntohs(addr.sin_port);
    }
    ~SilentServer() {
        for (int fd : fillers_) ::close(fd);
        ::close(fd_);
    }
    std::string address() const { return "127.0.0.1:" + std::to_string(port_); }
    // Connects until the kernel takes no more, so that further connections hang.
    void fill() {
        for (int i = 0; i < 8; ++i) {
            int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            sockaddr_in addr{};
            addr.sin_family = AF_INET;
            addr.sin_port = htons(static_cast<uint16_t>(port_));
            addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
            fillers_.push_back(fd);
        }
        ::usleep(100000);
    }

  private:
    int fd_ = -1;
    int port_ = 0;
    std::vector<int> fillers_;
};

class SilentServerTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        ::unsetenv("LPDEST");
        ::unsetenv("PRINTER");
    }
    void SetUp() override {
        if (!cups_.bind(setServer_, "cupsSetServer")) GTEST_SKIP() << "libcups is not installed";
    }
    void TearDown() override {
        if (setServer_) setServer_(nullptr);
    }
    // libcups keeps the server's address once it has read it: it is set through the
    // library itself, which the printer opens again.
    void use(const SilentServer& server) { setServer_(server.address().c_str()); }
    // Sends the check line with the server given, counting the wait steps; returns the
    // time it took and the kind of the failure.
    struct Outcome {
        Steady::duration took;
        int kind = 0;
        int steps = 0;
    };
    Outcome check(const SilentServer& server, milliseconds patience) {
        use(server);
        CupsPrinter printer("libcups.so.2", patience);
        Outcome outcome;
        printer.setWaitStep([&] { ++outcome.steps; });
        const auto start = Steady::now();
        try {
            printer.sendLine("");
            ADD_FAILURE() << "a silent server passed the check";
        } catch (const FileError& e) {
            outcome.kind = e.kind();
        }
        outcome.took = Steady::now() - start;
        return outcome;
    }

    SharedLibrary cups_{"libcups.so.2"};
    decltype(cupsSetServer)* setServer_ = nullptr;
};

TEST_F(SilentServerTest, AServerThatNeverAnswersIsADeviceTimeoutOncePatienceRunsOut) {
    SilentServer answersNothing(16);
    const Outcome outcome = check(answersNothing, milliseconds(2000));
    EXPECT_EQ(outcome.kind, errorKind::kDeviceTimeout);
    EXPECT_GE(outcome.took, milliseconds(2000));
    EXPECT_LT(outcome.took, milliseconds(3500));
    // The program is served a few times a second; libcups itself first waits a second of
    // its own for the answer to a request.
    EXPECT_GE(outcome.steps, 4);
}

TEST_F(SilentServerTest, AServerThatTakesNoConnectionsIsADeviceTimeoutToo) {
    SilentServer full(0);
    full.fill();
    const Outcome outcome = check(full, milliseconds(2500));
    EXPECT_EQ(outcome.kind, errorKind::kDeviceTimeout);
    EXPECT_GE(outcome.took, milliseconds(2500));
    EXPECT_LT(outcome.took, milliseconds(5000));
    EXPECT_GE(outcome.steps, 2);  // between the connection attempts
}

TEST_F(SilentServerTest, AWaitStepThatThrowsEndsTheWaitAtOnce) {
    struct Leave {};
    SilentServer answersNothing(16);
    use(answersNothing);
    const auto start = Steady::now();
    {
        CupsPrinter printer("libcups.so.2");
        int steps = 0;
        printer.setWaitStep([&] {
            if (++steps == 3) throw Leave{};
        });
        EXPECT_THROW(printer.sendLine(""), Leave);
        EXPECT_EQ(steps, 3);  // the library did not wait again after it
        printer.discardJob();
    }
    EXPECT_LT(Steady::now() - start, milliseconds(2000));
}

}  // namespace
}  // namespace vk

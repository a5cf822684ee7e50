#include "platform/cups_printer.h"

#include <cups/cups.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstdlib>
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "platform/file_error.h"
#include "platform/shared_library.h"
#include "text/cp437.h"

namespace vk {

namespace {

using Steady = std::chrono::steady_clock;

// How long one wait for the print server lasts before the program is served again:
// short enough that F1 feels immediate.
constexpr double kWaitSliceSeconds = 0.2;
// A connection attempt that has not gone through is started again after this long; a
// server that can be reached at all answers far sooner.
constexpr int kConnectSliceMs = 1000;
// What a dropped job may still wait for its cancellation: the program is leaving or
// starting anew, and a server that does not answer at once is not waited for.
constexpr std::chrono::milliseconds kCancelPatience{2000};
// The document format of a Unicode pack's printout: the server reads its charset.
constexpr const char* kUtf8TextFormat = "text/plain;charset=utf-8";

}  // namespace

// The few functions of libcups the printer uses, typed from its header.
struct CupsPrinter::Library {
    explicit Library(const std::string& soname) : so(soname) {
        complete =
            so.bind(server, "cupsServer") && so.bind(port, "ippPort") &&
            so.bind(encryption, "cupsEncryption") && so.bind(connect, "httpConnect2") &&
            so.bind(reconnect, "httpReconnect2") && so.bind(error, "httpError") &&
            so.bind(setTimeout, "httpSetTimeout") && so.bind(close, "httpClose") &&
            so.bind(getNamedDest, "cupsGetNamedDest") && so.bind(getOption, "cupsGetOption") &&
            so.bind(freeDests, "cupsFreeDests") && so.bind(copyDestInfo, "cupsCopyDestInfo") &&
            so.bind(freeDestInfo, "cupsFreeDestInfo") &&
            so.bind(createDestJob, "cupsCreateDestJob") &&
            so.bind(startDestDocument, "cupsStartDestDocument") &&
            so.bind(writeRequestData, "cupsWriteRequestData") &&
            so.bind(finishDestDocument, "cupsFinishDestDocument") &&
            so.bind(cancelDestJob, "cupsCancelDestJob") && so.bind(lastError, "cupsLastError");
    }
    SharedLibrary so;
    bool complete = false;
    decltype(cupsServer)* server = nullptr;
    decltype(ippPort)* port = nullptr;
    decltype(cupsEncryption)* encryption = nullptr;
    decltype(httpConnect2)* connect = nullptr;
    decltype(httpReconnect2)* reconnect = nullptr;
    decltype(httpError)* error = nullptr;
    decltype(httpSetTimeout)* setTimeout = nullptr;
    decltype(httpClose)* close = nullptr;
    decltype(cupsGetNamedDest)* getNamedDest = nullptr;
    decltype(cupsGetOption)* getOption = nullptr;
    decltype(cupsFreeDests)* freeDests = nullptr;
    // The destination's own calls, not cupsCreateJob and its kin: those look the
    // destination up again through the library's default connection, whose waits
    // cannot be bounded.
    decltype(cupsCopyDestInfo)* copyDestInfo = nullptr;
    decltype(cupsFreeDestInfo)* freeDestInfo = nullptr;
    decltype(cupsCreateDestJob)* createDestJob = nullptr;
    decltype(cupsStartDestDocument)* startDestDocument = nullptr;
    decltype(cupsWriteRequestData)* writeRequestData = nullptr;
    decltype(cupsFinishDestDocument)* finishDestDocument = nullptr;
    decltype(cupsCancelDestJob)* cancelDestJob = nullptr;
    decltype(cupsLastError)* lastError = nullptr;

    struct FreeDest {
        decltype(cupsFreeDests)* free;
        void operator()(cups_dest_t* dest) const { free(1, dest); }
    };
    struct FreeInfo {
        decltype(cupsFreeDestInfo)* free;
        void operator()(cups_dinfo_t* info) const { free(info); }
    };
    using Dest = std::unique_ptr<cups_dest_t, FreeDest>;
    using Info = std::unique_ptr<cups_dinfo_t, FreeInfo>;
};

// The wait for the answer to one request. libcups calls back each time a slice of it
// passes in silence; the program is served then, and the wait is given up when the
// program leaves (the wait step threw) or when the server has been silent too long.
struct CupsPrinter::Wait {
    CupsPrinter& printer;
    std::chrono::milliseconds patience;
    bool servesSteps = true;
    Steady::time_point since{};
    bool timedOut = false;
    std::exception_ptr raised{};

    void begin() {
        since = Steady::now();
        timedOut = false;
        raised = nullptr;
    }
    bool keepWaiting() noexcept {
        if (abandoned()) return false;  // a retry inside the library is given up at once too
        if (servesSteps) {
            // The step's exception must not cross libcups: it is carried past it instead.
            try {
                printer.waitStep();
            } catch (...) {
                raised = std::current_exception();
                return false;
            }
        }
        if (Steady::now() - since >= patience) {
            timedOut = true;
            return false;
        }
        return true;
    }
    bool abandoned() const { return timedOut || raised; }
    // Raises what ended an abandoned wait.
    void raise() {
        if (raised) std::rethrow_exception(std::exchange(raised, nullptr));
        throw FileError(errorKind::kDeviceTimeout);
    }
    static int slice(http_t*, void* wait) {
        return static_cast<Wait*>(wait)->keepWaiting() ? 1 : 0;
    }
};

// A connection of our own to the server the user's CUPS settings name (the one the
// library's default connection would reach), so that its waits are ours to bound.
struct CupsPrinter::Connection {
    const Library& cups;
    Wait& wait;
    http_t* http;
    Connection(const Library& library, Wait& w, http_t* h) : cups(library), wait(w), http(h) {}
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() {
        if (http) cups.close(http);
    }
    // One request and its answer. A connection whose wait was abandoned is closed: the
    // rest of that answer could still arrive on it.
    template <typename Call>
    auto ask(Call call) {
        // Without a connection the library would fall back on its default one.
        if (!http) throw FileError(errorKind::kDeviceUnavailable);
        wait.begin();
        auto result = call(http);
        if (wait.abandoned()) {
            cups.close(http);
            http = nullptr;
            wait.raise();
        }
        return result;
    }
    bool usable() const { return http != nullptr; }
};

struct CupsPrinter::Job {
    Library::Dest dest;
    // Opened when the printout starts: the one of the check may have been dropped by the
    // server while the user chose the pack.
    std::unique_ptr<Connection> connection;
    Library::Info info;
    int id = 0;
    bool documentOpen = false;
    std::vector<std::string> heldLines;
};

namespace {

int kindOfLastError(ipp_status_t status) {
    switch (status) {
        case IPP_STATUS_ERROR_SERVICE_UNAVAILABLE:
        case IPP_STATUS_ERROR_INTERNAL:
        case IPP_STATUS_ERROR_NOT_FOUND:
            return errorKind::kDeviceUnavailable;
        case IPP_STATUS_ERROR_TIMEOUT:
            return errorKind::kDeviceTimeout;
        default:
            return errorKind::kDeviceFault;
    }
}

}  // namespace

CupsPrinter::CupsPrinter(std::string soname, std::chrono::milliseconds patience)
    : soname_(std::move(soname)),
      wait_(std::make_unique<Wait>(Wait{.printer = *this, .patience = patience})) {}

CupsPrinter::~CupsPrinter() {
    discardJob();
}

const CupsPrinter::Library& CupsPrinter::library() {
    if (!library_) library_ = std::make_unique<Library>(soname_);
    if (!library_->complete) throw FileError(errorKind::kDeviceUnavailable);
    return *library_;
}

std::unique_ptr<CupsPrinter::Connection> CupsPrinter::connect() {
    const Library& cups = library();
    http_t* http = cups.connect(cups.server(), cups.port(), nullptr, AF_UNSPEC, cups.encryption(),
                                1, 0, nullptr);
    if (!http) throw FileError(errorKind::kDeviceUnavailable);
    auto connection = std::make_unique<Connection>(cups, *wait_, http);
    // A server whose connections hang is as silent as one that leaves a request
    // unanswered: it is tried in slices too, the program served between them.
    wait_->begin();
    while (cups.reconnect(http, kConnectSliceMs, nullptr) != 0) {
        if (cups.error(http) != ETIMEDOUT) throw FileError(errorKind::kDeviceUnavailable);
        if (!wait_->keepWaiting()) wait_->raise();
    }
    cups.setTimeout(http, kWaitSliceSeconds, &Wait::slice, wait_.get());
    return connection;
}

std::unique_ptr<CupsPrinter::Job> CupsPrinter::check() {
    // The user's default destination as lp chooses it, if it can take a job now.
    const Library& cups = library();
    auto connection = connect();
    auto dest = connection->ask([&](http_t* http) {
        return Library::Dest(cups.getNamedDest(http, nullptr, nullptr), {cups.freeDests});
    });
    if (!dest) throw FileError(errorKind::kDeviceUnavailable);
    const char* state = cups.getOption("printer-state", dest->num_options, dest->options);
    const char* accepting =
        cups.getOption("printer-is-accepting-jobs", dest->num_options, dest->options);
    const bool ready = !(state && std::atoi(state) == IPP_PSTATE_STOPPED) &&
                       !(accepting && std::string(accepting) == "false");
    if (!ready) throw FileError(errorKind::kDeviceFault);
    auto job = std::make_unique<Job>();
    job->dest = std::move(dest);
    return job;
}

void CupsPrinter::sendLine(const std::string& text, PrintText form) {
    std::string line = (form == PrintText::Utf8 ? text : cp437::toUtf8(text)) + "\r\n";
    if (!job_) {
        auto job = check();
        job->heldLines.push_back(line);
        job_ = std::move(job);
        return;
    }
    Job& job = *job_;
    if (!job.documentOpen) {
        if (!job.connection) job.connection = connect();
        Connection& connection = *job.connection;
        const Library& cups = connection.cups;
        cups_dest_t* dest = job.dest.get();
        job.info = connection.ask([&](http_t* http) {
            return Library::Info(cups.copyDestInfo(http, dest), {cups.freeDestInfo});
        });
        if (!job.info) throw FileError(kindOfLastError(cups.lastError()));
        cups_dinfo_t* info = job.info.get();
        if (connection.ask([&](http_t* http) {
                return cups.createDestJob(http, dest, info, &job.id, "Verse Keeper pack", 0,
                                          nullptr);
            }) > IPP_STATUS_OK_CONFLICTING ||
            job.id == 0)
            throw FileError(kindOfLastError(cups.lastError()));
        if (connection.ask([&](http_t* http) {
                return cups.startDestDocument(
                    http, dest, info, job.id, "pack",
                    form == PrintText::Utf8 ? kUtf8TextFormat : CUPS_FORMAT_TEXT, 0, nullptr, 1);
            }) != HTTP_STATUS_CONTINUE)
            throw FileError(kindOfLastError(cups.lastError()));
        job.documentOpen = true;
        for (const auto& held : job.heldLines) write(job, held);
        job.heldLines.clear();
    }
    write(job, line);
}

void CupsPrinter::write(Job& job, const std::string& line) {
    Connection& connection = *job.connection;
    if (connection.ask([&](http_t* http) {
            return connection.cups.writeRequestData(http, line.data(), line.size());
        }) != HTTP_STATUS_CONTINUE) {
        job.documentOpen = false;
        throw FileError(errorKind::kDeviceTimeout);
    }
}

void CupsPrinter::finishJob() {
    if (!job_) return;
    auto job = std::move(job_);
    if (!job->documentOpen) return;
    job->documentOpen = false;
    Connection& connection = *job->connection;
    if (connection.ask([&](http_t* http) {
            return connection.cups.finishDestDocument(http, job->dest.get(), job->info.get());
        }) > IPP_STATUS_OK_CONFLICTING)
        throw FileError(kindOfLastError(connection.cups.lastError()));
}

void CupsPrinter::discardJob() {
    auto job = std::move(job_);
    if (!job || !job->documentOpen || !job->connection || !job->connection->usable()) return;
    // A job that did not finish is cancelled rather than printed half.
    Connection& connection = *job->connection;
    const Library& cups = connection.cups;
    const auto patience = wait_->patience;
    wait_->servesSteps = false;
    wait_->patience = kCancelPatience;
    try {
        connection.ask([&](http_t* http) {
            return cups.finishDestDocument(http, job->dest.get(), job->info.get());
        });
        connection.ask(
            [&](http_t* http) { return cups.cancelDestJob(http, job->dest.get(), job->id); });
    } catch (const FileError&) {
        // The server did not answer in time: the job is left to it.
    }
    wait_->servesSteps = true;
    wait_->patience = patience;
}

}  // namespace vk

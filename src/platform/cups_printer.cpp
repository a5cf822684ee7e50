#include "platform/cups_printer.h"

#include <cups/cups.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/file_error.h"
#include "platform/shared_library.h"

namespace vk {

// The few functions of libcups the printer uses, typed from its header.
struct CupsPrinter::Library {
    explicit Library(const std::string& soname) : so(soname) {
        complete = so.bind(getNamedDest, "cupsGetNamedDest") &&
                   so.bind(getOption, "cupsGetOption") && so.bind(freeDests, "cupsFreeDests") &&
                   so.bind(createJob, "cupsCreateJob") &&
                   so.bind(startDocument, "cupsStartDocument") &&
                   so.bind(writeRequestData, "cupsWriteRequestData") &&
                   so.bind(finishDocument, "cupsFinishDocument") &&
                   so.bind(cancelJob2, "cupsCancelJob2") && so.bind(lastError, "cupsLastError");
    }
    SharedLibrary so;
    bool complete = false;
    decltype(cupsGetNamedDest)* getNamedDest = nullptr;
    decltype(cupsGetOption)* getOption = nullptr;
    decltype(cupsFreeDests)* freeDests = nullptr;
    decltype(cupsCreateJob)* createJob = nullptr;
    decltype(cupsStartDocument)* startDocument = nullptr;
    decltype(cupsWriteRequestData)* writeRequestData = nullptr;
    decltype(cupsFinishDocument)* finishDocument = nullptr;
    decltype(cupsCancelJob2)* cancelJob2 = nullptr;
    decltype(cupsLastError)* lastError = nullptr;
};

struct CupsPrinter::Job {
    const Library& cups;
    std::string destination;
    int id = 0;
    bool documentOpen = false;
    std::vector<std::string> heldLines;

    ~Job() {
        // A job that did not finish is cancelled rather than printed half.
        if (documentOpen) {
            cups.finishDocument(CUPS_HTTP_DEFAULT, destination.c_str());
            cups.cancelJob2(CUPS_HTTP_DEFAULT, destination.c_str(), id, 0);
        }
    }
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

CupsPrinter::CupsPrinter(std::string soname) : soname_(std::move(soname)) {}
CupsPrinter::~CupsPrinter() = default;

const CupsPrinter::Library& CupsPrinter::library() {
    if (!library_) library_ = std::make_unique<Library>(soname_);
    if (!library_->complete) throw FileError(errorKind::kDeviceUnavailable);
    return *library_;
}

void CupsPrinter::sendLine(const std::string& text) {
    std::string line = cp437::toUtf8(text) + "\r\n";
    if (!job_) {
        // The user's default destination as lp chooses it, if it can take a job now.
        const Library& cups = library();
        cups_dest_t* dest = cups.getNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
        if (!dest) throw FileError(errorKind::kDeviceUnavailable);
        const char* state = cups.getOption("printer-state", dest->num_options, dest->options);
        const char* accepting =
            cups.getOption("printer-is-accepting-jobs", dest->num_options, dest->options);
        const bool ready = !(state && std::atoi(state) == IPP_PSTATE_STOPPED) &&
                           !(accepting && std::string(accepting) == "false");
        auto job = std::make_unique<Job>(Job{cups, dest->name, 0, false, {}});
        cups.freeDests(1, dest);
        if (!ready) throw FileError(errorKind::kDeviceFault);
        job->heldLines.push_back(line);
        job_ = std::move(job);
        return;
    }
    Job& job = *job_;
    if (!job.documentOpen) {
        const char* name = job.destination.c_str();
        job.id = job.cups.createJob(CUPS_HTTP_DEFAULT, name, "Verse Keeper pack", 0, nullptr);
        if (job.id == 0) throw FileError(kindOfLastError(job.cups.lastError()));
        if (job.cups.startDocument(CUPS_HTTP_DEFAULT, name, job.id, "pack", CUPS_FORMAT_TEXT, 1) !=
            HTTP_STATUS_CONTINUE)
            throw FileError(kindOfLastError(job.cups.lastError()));
        job.documentOpen = true;
        for (const auto& held : job.heldLines) write(job, held);
        job.heldLines.clear();
    }
    write(job, line);
}

void CupsPrinter::write(Job& job, const std::string& line) {
    if (job.cups.writeRequestData(CUPS_HTTP_DEFAULT, line.data(), line.size()) !=
        HTTP_STATUS_CONTINUE) {
        job.documentOpen = false;
        throw FileError(errorKind::kDeviceTimeout);
    }
}

void CupsPrinter::finishJob() {
    if (!job_) return;
    auto job = std::move(job_);
    if (!job->documentOpen) return;
    job->documentOpen = false;
    if (job->cups.finishDocument(CUPS_HTTP_DEFAULT, job->destination.c_str()) != IPP_STATUS_OK)
        throw FileError(kindOfLastError(job->cups.lastError()));
}

void CupsPrinter::discardJob() {
    job_.reset();
}

}  // namespace vk

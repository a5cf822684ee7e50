#include "platform/cups_printer.h"

#include <cups/cups.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/file_error.h"

namespace vk {

struct CupsPrinter::Job {
    std::string destination;
    int id = 0;
    bool documentOpen = false;
    std::vector<std::string> heldLines;

    ~Job() {
        // A job that did not finish is cancelled rather than printed half.
        if (documentOpen) {
            cupsFinishDocument(CUPS_HTTP_DEFAULT, destination.c_str());
            cupsCancelJob2(CUPS_HTTP_DEFAULT, destination.c_str(), id, 0);
        }
    }
};

namespace {

int kindOfLastError() {
    switch (cupsLastError()) {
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

// The user's default destination as lp chooses it, if it can take a job now.
std::string readyDestination() {
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
    if (!dest) throw FileError(errorKind::kDeviceUnavailable);
    const char* state = cupsGetOption("printer-state", dest->num_options, dest->options);
    const char* accepting =
        cupsGetOption("printer-is-accepting-jobs", dest->num_options, dest->options);
    bool ready = !(state && std::atoi(state) == IPP_PSTATE_STOPPED) &&
                 !(accepting && std::string(accepting) == "false");
    std::string name = dest->name;
    cupsFreeDests(1, dest);
    if (!ready) throw FileError(errorKind::kDeviceFault);
    return name;
}

}  // namespace

CupsPrinter::CupsPrinter() = default;
CupsPrinter::~CupsPrinter() = default;

void CupsPrinter::sendLine(const std::string& text) {
    std::string line = cp437::toUtf8(text) + "\r\n";
    if (!job_) {
        auto job = std::make_unique<Job>();
        job->destination = readyDestination();
        job->heldLines.push_back(line);
        job_ = std::move(job);
        return;
    }
    Job& job = *job_;
    if (!job.documentOpen) {
        const char* name = job.destination.c_str();
        job.id = cupsCreateJob(CUPS_HTTP_DEFAULT, name, "Verse Keeper pack", 0, nullptr);
        if (job.id == 0) throw FileError(kindOfLastError());
        if (cupsStartDocument(CUPS_HTTP_DEFAULT, name, job.id, "pack", CUPS_FORMAT_TEXT, 1) !=
            HTTP_STATUS_CONTINUE)
            throw FileError(kindOfLastError());
        job.documentOpen = true;
        for (const auto& held : job.heldLines) write(job, held);
        job.heldLines.clear();
    }
    write(job, line);
}

void CupsPrinter::write(Job& job, const std::string& line) {
    if (cupsWriteRequestData(CUPS_HTTP_DEFAULT, line.data(), line.size()) != HTTP_STATUS_CONTINUE) {
        job.documentOpen = false;
        throw FileError(errorKind::kDeviceTimeout);
    }
}

void CupsPrinter::finishJob() {
    if (!job_) return;
    auto job = std::move(job_);
    if (!job->documentOpen) return;
    job->documentOpen = false;
    if (cupsFinishDocument(CUPS_HTTP_DEFAULT, job->destination.c_str()) != IPP_STATUS_OK)
        throw FileError(kindOfLastError());
}

void CupsPrinter::discardJob() {
    job_.reset();
}

}  // namespace vk

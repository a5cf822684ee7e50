#include "platform/cups_printer.h"

#include <cups/cups.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/file_error.h"

namespace vk {

struct CupsPrinter::Job {
    cups_dest_t* dest = nullptr;
    cups_dinfo_t* info = nullptr;
    http_t* http = nullptr;
    int id = 0;
    bool documentOpen = false;
    std::vector<std::string> heldLines;

    ~Job() {
        if (documentOpen && http) cupsFinishDestDocument(http, dest, info);
        if (info) cupsFreeDestInfo(info);
        if (http) httpClose(http);
        if (dest) cupsFreeDests(1, dest);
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

bool destinationReady(cups_dest_t* dest) {
    const char* state = cupsGetOption("printer-state", dest->num_options, dest->options);
    const char* accepting =
        cupsGetOption("printer-is-accepting-jobs", dest->num_options, dest->options);
    if (state && std::atoi(state) == IPP_PSTATE_STOPPED) return false;
    if (accepting && std::string(accepting) == "false") return false;
    return true;
}

}  // namespace

CupsPrinter::CupsPrinter() = default;
CupsPrinter::~CupsPrinter() = default;

void CupsPrinter::sendLine(const std::string& text) {
    std::string line = cp437::toUtf8(text) + "\r\n";
    if (!job_) {
        auto job = std::make_unique<Job>();
        job->dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
        if (!job->dest) throw FileError(errorKind::kDeviceUnavailable);
        if (!destinationReady(job->dest)) throw FileError(errorKind::kDeviceFault);
        job->heldLines.push_back(line);
        job_ = std::move(job);
        return;
    }
    Job& job = *job_;
    if (!job.documentOpen) {
        job.http = cupsConnectDest(job.dest, CUPS_DEST_FLAGS_NONE, 30000, nullptr, nullptr, 0,
                                   nullptr, nullptr);
        if (!job.http) throw FileError(errorKind::kDeviceUnavailable);
        job.info = cupsCopyDestInfo(job.http, job.dest);
        if (!job.info) throw FileError(kindOfLastError());
        if (cupsCreateDestJob(job.http, job.dest, job.info, &job.id, "Verse Keeper pack", 0,
                              nullptr) != IPP_STATUS_OK)
            throw FileError(kindOfLastError());
        if (cupsStartDestDocument(job.http, job.dest, job.info, job.id, "pack", CUPS_FORMAT_TEXT,
                                  0, nullptr, 1) != HTTP_STATUS_CONTINUE)
            throw FileError(kindOfLastError());
        job.documentOpen = true;
        for (const auto& held : job.heldLines) write(job, held);
        job.heldLines.clear();
    }
    write(job, line);
}

void CupsPrinter::write(Job& job, const std::string& line) {
    if (cupsWriteRequestData(job.http, line.data(), line.size()) != HTTP_STATUS_CONTINUE) {
        job.documentOpen = false;
        throw FileError(errorKind::kDeviceTimeout);
    }
}

void CupsPrinter::finishJob() {
    if (!job_) return;
    auto job = std::move(job_);
    if (!job->documentOpen) return;
    job->documentOpen = false;
    if (cupsFinishDestDocument(job->http, job->dest, job->info) != IPP_STATUS_OK)
        throw FileError(kindOfLastError());
}

void CupsPrinter::discardJob() { job_.reset(); }

}  // namespace vk

#pragma once
#include <chrono>
#include <memory>
#include <string>

#include "platform/printer.h"

namespace vk {

// How long a print server may leave the program without an answer before the printer
// counts as timed out.
inline constexpr std::chrono::milliseconds kPrintServerPatience{30000};

// Prints on the user's default CUPS destination. The first line is held back until a
// second one follows, so a check alone never spends a sheet of paper.
//
// libcups and the thirty libraries it brings are loaded at the first printer check, not
// at start; without them every check fails as an unavailable device.
//
// Every wait for the print server comes back to the program a few times a second (the
// wait step runs then); a server silent for `patience` is a device timeout.
class CupsPrinter : public Printer {
  public:
    explicit CupsPrinter(std::string soname = "libcups.so.2",
                         std::chrono::milliseconds patience = kPrintServerPatience);
    ~CupsPrinter() override;
    using Printer::sendLine;
    // Code page 437 goes out as UTF-8 in a plain text document, as ever; a job whose
    // document a UTF-8 line opens is declared text/plain;charset=utf-8.
    void sendLine(const std::string& text, PrintText form) override;
    void finishJob() override;
    void discardJob() override;

  private:
    struct Library;
    struct Wait;
    struct Connection;
    struct Job;
    const Library& library();
    std::unique_ptr<Connection> connect();
    std::unique_ptr<Job> check();
    static void write(Job& job, const std::string& line);
    std::string soname_;
    std::unique_ptr<Library> library_;
    std::unique_ptr<Wait> wait_;
    std::unique_ptr<Job> job_;
};

}  // namespace vk

#pragma once
#include <memory>
#include <string>

#include "platform/printer.h"

namespace vk {

// Prints on the user's default CUPS destination. The first line is held back until a
// second one follows, so a check alone never spends a sheet of paper.
//
// libcups and the thirty libraries it brings are loaded at the first printer check, not
// at start; without them every check fails as an unavailable device.
class CupsPrinter : public Printer {
  public:
    explicit CupsPrinter(std::string soname = "libcups.so.2");
    ~CupsPrinter() override;
    void sendLine(const std::string& text) override;
    void finishJob() override;
    void discardJob() override;

  private:
    struct Library;
    struct Job;
    const Library& library();
    static void write(Job& job, const std::string& line);
    std::string soname_;
    std::unique_ptr<Library> library_;
    std::unique_ptr<Job> job_;
};

}  // namespace vk

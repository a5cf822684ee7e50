#pragma once
#include <memory>

#include "platform/printer.h"

namespace vk {

// Prints on the user's default CUPS destination. The first line is held back until a
// second one follows, so a check alone never spends a sheet of paper.
class CupsPrinter : public Printer {
  public:
    CupsPrinter();
    ~CupsPrinter() override;
    void sendLine(const std::string& text) override;
    void finishJob() override;
    void discardJob() override;

  private:
    struct Job;
    static void write(Job& job, const std::string& line);
    std::unique_ptr<Job> job_;
};

}  // namespace vk

#pragma once
// The line printer: lines of code page 437 text, one job per printout.
#include <string>

namespace vk {

class Printer {
  public:
    virtual ~Printer() = default;
    // Sends one line; the line end is added by the printer. Raises FileError with a
    // device kind when the printer does not accept it.
    virtual void sendLine(const std::string& text) = 0;
    // Ends the current job: everything sent so far is printed.
    virtual void finishJob() = 0;
    // Drops lines not yet printed (a check that no printout followed).
    virtual void discardJob() = 0;
};

}  // namespace vk

#pragma once
// The line printer: lines of text, one job per printout.
#include <functional>
#include <string>
#include <utility>

namespace vk {

// The form of a line: code page 437 (a classic pack and the printer check) or UTF-8 (a
// Unicode pack). The line that opens a job's document decides how the job is declared.
enum class PrintText { CodePage437, Utf8 };

class Printer {
  public:
    virtual ~Printer() = default;
    // Sends one line; the line end is added by the printer. Raises FileError with a
    // device kind when the printer does not accept it.
    virtual void sendLine(const std::string& text, PrintText form) = 0;
    void sendLine(const std::string& text) { sendLine(text, PrintText::CodePage437); }
    // Ends the current job: everything sent so far is printed.
    virtual void finishJob() = 0;
    // Drops lines not yet printed (a check that no printout followed).
    virtual void discardJob() = 0;

    // Run again and again while the printer keeps the program waiting, so that the
    // program's step boundary (the F1 exit, a request to quit) is still served. When it
    // throws, the wait is abandoned and the exception comes out of the call that waited.
    void setWaitStep(std::function<void()> step) { waitStep_ = std::move(step); }

  protected:
    void waitStep() const {
        if (waitStep_) waitStep_();
    }

  private:
    std::function<void()> waitStep_;
};

}  // namespace vk

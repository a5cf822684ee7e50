#pragma once
// Where the grades of drills and retests are kept for the user: nothing on screen depends
// on it, and it never holds up a key.
#include "formats/grade_history.h"

namespace vk {

class GradeLog {
  public:
    virtual ~GradeLog() = default;
    // A grade just given; the time is stamped here, and returned. An undo keeps the time of
    // the grade it takes back, which names it.
    virtual std::time_t record(GradeEvent event) = 0;
    // A drill or a retest has ended: what was recorded is made durable.
    virtual void sessionEnded() = 0;
};

}  // namespace vk

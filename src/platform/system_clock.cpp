/*
 * Takes seconds from local wall time, and `now` from the steady clock, which never runs backwards.
 */
#include "platform/system_clock.h"

#include <ctime>

namespace vk {

int SystemClock::secondsOfMinute() {
    std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    // A leap second may give 60, which becomes 0.
    return local.tm_sec % 60;
}

Micros SystemClock::now() {
    return std::chrono::duration_cast<Micros>(std::chrono::steady_clock::now().time_since_epoch());
}

}  // namespace vk

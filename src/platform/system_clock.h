/*
 * Declares the Clock that reads the system's own clocks.
 */
#pragma once
#include "platform/console.h"

namespace vk {

class SystemClock : public Clock {
  public:
    int secondsOfMinute() override;
    Micros now() override;
};

}  // namespace vk

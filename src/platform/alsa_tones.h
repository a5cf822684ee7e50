#pragma once
#include <memory>

#include "platform/console.h"

namespace vk {

// Square-wave tones on the default ALSA device, written without blocking. Without a
// sound device every call does nothing, and the program keeps the same timing.
class AlsaTones : public ToneDevice {
  public:
    AlsaTones();
    ~AlsaTones() override;
    void start(double hertz, Micros length) override;
    void stop() override;
    void service() override;

  private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace vk

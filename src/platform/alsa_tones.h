#pragma once
#include <memory>

#include "platform/console.h"

namespace vk {

// Square-wave tones on the default ALSA device, played by a thread of its own: a call only
// leaves a request. Without a sound device every call does nothing, and the program keeps
// the same timing.
class AlsaTones : public ToneDevice {
  public:
    AlsaTones();
    ~AlsaTones() override;
    void start(double hertz, Micros length) override;
    void stop() override;
    void service() override;

  private:
    struct State;
    // Shared with the sound thread, which may outlive this object at the end of the process.
    std::shared_ptr<State> state_;
    bool wanted_ = false;  // a tone was asked for: the device is to be opened
};

}  // namespace vk

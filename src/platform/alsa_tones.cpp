#include "platform/alsa_tones.h"

#include <alsa/asoundlib.h>

#include <cmath>
#include <vector>

namespace vk {
namespace {

constexpr unsigned kRate = 22050;
constexpr std::int16_t kAmplitude = 6000;
// A tone that has less than this left when silenced is let run out: it is the click.
constexpr snd_pcm_sframes_t kClickFrames = kRate / 200;

void ignoreAlsaErrors(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

struct AlsaTones::State {
    snd_pcm_t* pcm = nullptr;
    std::vector<std::int16_t> pending;
    std::size_t sent = 0;

    void feed() {
        while (pcm && sent < pending.size()) {
            snd_pcm_sframes_t n = snd_pcm_writei(pcm, pending.data() + sent, pending.size() - sent);
            if (n == -EAGAIN) return;
            if (n < 0) {
                if (snd_pcm_recover(pcm, static_cast<int>(n), 1) < 0) return;
                continue;
            }
            sent += static_cast<std::size_t>(n);
        }
    }
};

AlsaTones::AlsaTones() : state_(std::make_unique<State>()) {
    snd_lib_error_set_handler(ignoreAlsaErrors);
    snd_pcm_t* pcm = nullptr;
    if (snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) return;
    if (snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, 1, kRate, 1,
                           250000) < 0) {
        snd_pcm_close(pcm);
        return;
    }
    // set_params leaves the start threshold at a whole buffer, which a short tone never fills.
    snd_pcm_sw_params_t* sw = nullptr;
    snd_pcm_sw_params_malloc(&sw);
    snd_pcm_sw_params_current(pcm, sw);
    snd_pcm_sw_params_set_start_threshold(pcm, sw, 1);
    snd_pcm_sw_params(pcm, sw);
    snd_pcm_sw_params_free(sw);
    state_->pcm = pcm;
}

AlsaTones::~AlsaTones() {
    if (state_->pcm) {
        snd_pcm_drop(state_->pcm);
        snd_pcm_close(state_->pcm);
    }
}

void AlsaTones::start(double hertz, Micros length) {
    if (!state_->pcm) return;
    snd_pcm_drop(state_->pcm);
    snd_pcm_prepare(state_->pcm);
    auto frames =
        static_cast<std::size_t>(std::ceil(kRate * static_cast<double>(length.count()) / 1e6));
    state_->pending.assign(frames, 0);
    double halfPeriod = kRate / (2.0 * std::max(hertz, 1.0));
    for (std::size_t i = 0; i < frames; ++i)
        state_->pending[i] =
            (static_cast<long>(static_cast<double>(i) / halfPeriod) % 2) ? -kAmplitude : kAmplitude;
    state_->sent = 0;
    state_->feed();
}

void AlsaTones::stop() {
    if (!state_->pcm) return;
    state_->pending.clear();
    state_->sent = 0;
    snd_pcm_sframes_t delay = 0;
    if (snd_pcm_delay(state_->pcm, &delay) == 0 && delay <= kClickFrames) return;
    snd_pcm_drop(state_->pcm);
    snd_pcm_prepare(state_->pcm);
}

void AlsaTones::service() {
    state_->feed();
}

}  // namespace vk

#include "platform/alsa_tones.h"

#include <alsa/asoundlib.h>
#include <signal.h>

#include <chrono>
#include <cmath>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/shared_library.h"

namespace vk {
namespace {

using Steady = std::chrono::steady_clock;

constexpr unsigned kRate = 22050;
constexpr std::int16_t kAmplitude = 6000;
// A tone that has less than this left when silenced is let run out: it is the click.
constexpr snd_pcm_sframes_t kClickFrames = kRate / 200;
// A tone asked for while the device was still opening is played whole when it is at most
// this long (a click a few milliseconds late), otherwise from where it would be by then.
constexpr std::size_t kLateWholeFrames = kRate / 20;

void ignoreAlsaErrors(const char*, int, const char*, int, const char*, ...) {}

// The functions of libasound the tones use, typed from its header.
struct Alsa {
    SharedLibrary so{"libasound.so.2"};
    decltype(snd_lib_error_set_handler)* setErrorHandler = nullptr;
    decltype(snd_pcm_open)* open = nullptr;
    decltype(snd_pcm_set_params)* setParams = nullptr;
    decltype(snd_pcm_sw_params_malloc)* swMalloc = nullptr;
    decltype(snd_pcm_sw_params_current)* swCurrent = nullptr;
    decltype(snd_pcm_sw_params_set_start_threshold)* swStartThreshold = nullptr;
    decltype(snd_pcm_sw_params)* swParams = nullptr;
    decltype(snd_pcm_sw_params_free)* swFree = nullptr;
    decltype(snd_pcm_close)* close = nullptr;
    decltype(snd_pcm_drop)* drop = nullptr;
    decltype(snd_pcm_prepare)* prepare = nullptr;
    decltype(snd_pcm_writei)* writei = nullptr;
    decltype(snd_pcm_recover)* recover = nullptr;
    decltype(snd_pcm_delay)* delay = nullptr;

    bool bindAll() {
        return so.bind(setErrorHandler, "snd_lib_error_set_handler") &&
               so.bind(open, "snd_pcm_open") && so.bind(setParams, "snd_pcm_set_params") &&
               so.bind(swMalloc, "snd_pcm_sw_params_malloc") &&
               so.bind(swCurrent, "snd_pcm_sw_params_current") &&
               so.bind(swStartThreshold, "snd_pcm_sw_params_set_start_threshold") &&
               so.bind(swParams, "snd_pcm_sw_params") &&
               so.bind(swFree, "snd_pcm_sw_params_free") && so.bind(close, "snd_pcm_close") &&
               so.bind(drop, "snd_pcm_drop") && so.bind(prepare, "snd_pcm_prepare") &&
               so.bind(writei, "snd_pcm_writei") && so.bind(recover, "snd_pcm_recover") &&
               so.bind(delay, "snd_pcm_delay");
    }

    // The default device, written without blocking; null when there is none.
    snd_pcm_t* openDevice() const {
        setErrorHandler(ignoreAlsaErrors);
        snd_pcm_t* pcm = nullptr;
        if (open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) return nullptr;
        if (setParams(pcm, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, 1, kRate, 1, 250000) <
            0) {
            close(pcm);
            return nullptr;
        }
        // set_params leaves the start threshold at a whole buffer, which a short tone never
        // fills.
        snd_pcm_sw_params_t* sw = nullptr;
        if (swMalloc(&sw) == 0) {
            swCurrent(pcm, sw);
            swStartThreshold(pcm, sw, 1);
            swParams(pcm, sw);
            swFree(sw);
        }
        return pcm;
    }
};

}  // namespace

// The device is opened on a thread of its own at the first tone: loading libasound and
// reading its configuration never delays a frame or a key.
struct AlsaTones::State {
    std::mutex mutex;
    std::thread opener;
    std::unique_ptr<Alsa> alsa;  // set once the device is open
    snd_pcm_t* pcm = nullptr;
    std::vector<std::int16_t> pending;
    std::size_t sent = 0;
    Steady::time_point askedAt{};  // when the tone in `pending` was asked for

    void feed() {
        while (pcm && sent < pending.size()) {
            snd_pcm_sframes_t n = alsa->writei(pcm, pending.data() + sent, pending.size() - sent);
            if (n == -EAGAIN) return;
            if (n < 0) {
                if (alsa->recover(pcm, static_cast<int>(n), 1) < 0) return;
                continue;
            }
            sent += static_cast<std::size_t>(n);
        }
    }

    void open() {
        auto library = std::make_unique<Alsa>();
        if (!library->bindAll()) return;
        snd_pcm_t* device = library->openDevice();
        if (!device) return;
        std::lock_guard lock(mutex);
        alsa = std::move(library);
        pcm = device;
        // The tone asked for meanwhile sounds now, late by the time the opening took.
        if (pending.size() > kLateWholeFrames) {
            auto late = std::chrono::duration<double>(Steady::now() - askedAt).count();
            sent = std::min(pending.size(), static_cast<std::size_t>(late * kRate));
        }
        feed();
    }

    void startOpening() {
        if (opener.joinable()) return;
        // The thread takes no signal: they are all meant for the key wait.
        sigset_t all, previous;
        sigfillset(&all);
        pthread_sigmask(SIG_SETMASK, &all, &previous);
        try {
            opener = std::thread([this] { open(); });
        } catch (const std::system_error&) {
            // no thread, no sound
        }
        pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    }
};

AlsaTones::AlsaTones() : state_(std::make_unique<State>()) {}

AlsaTones::~AlsaTones() {
    if (state_->opener.joinable()) state_->opener.join();
    if (state_->pcm) {
        state_->alsa->drop(state_->pcm);
        state_->alsa->close(state_->pcm);
    }
}

void AlsaTones::start(double hertz, Micros length) {
    std::lock_guard lock(state_->mutex);
    auto frames =
        static_cast<std::size_t>(std::ceil(kRate * static_cast<double>(length.count()) / 1e6));
    state_->pending.assign(frames, 0);
    double halfPeriod = kRate / (2.0 * std::max(hertz, 1.0));
    for (std::size_t i = 0; i < frames; ++i)
        state_->pending[i] =
            (static_cast<long>(static_cast<double>(i) / halfPeriod) % 2) ? -kAmplitude : kAmplitude;
    state_->sent = 0;
    state_->askedAt = Steady::now();
    if (!state_->pcm) {
        state_->startOpening();
        return;
    }
    state_->alsa->drop(state_->pcm);
    state_->alsa->prepare(state_->pcm);
    state_->feed();
}

void AlsaTones::stop() {
    std::lock_guard lock(state_->mutex);
    if (!state_->pcm) {
        // Still opening: a click is let run out when the device comes, a longer tone not.
        if (state_->pending.size() > static_cast<std::size_t>(kClickFrames))
            state_->pending.clear();
        return;
    }
    state_->pending.clear();
    state_->sent = 0;
    snd_pcm_sframes_t delay = 0;
    if (state_->alsa->delay(state_->pcm, &delay) == 0 && delay <= kClickFrames) return;
    state_->alsa->drop(state_->pcm);
    state_->alsa->prepare(state_->pcm);
}

void AlsaTones::service() {
    std::lock_guard lock(state_->mutex);
    state_->feed();
}

}  // namespace vk

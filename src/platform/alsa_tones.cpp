#include "platform/alsa_tones.h"

#include <alsa/asoundlib.h>
#include <signal.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/background_thread.h"
#include "platform/shared_library.h"

namespace vk {
namespace {

using Steady = std::chrono::steady_clock;

constexpr unsigned kRate = 22050;
constexpr std::int16_t kAmplitude = 6000;
// A tone that has less than this left when silenced is let run out: it is the click.
constexpr snd_pcm_sframes_t kClickFrames = kRate / 200;
constexpr Micros kClickLength{1000000 * kClickFrames / kRate};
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
    decltype(snd_pcm_wait)* wait = nullptr;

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
               so.bind(delay, "snd_pcm_delay") && so.bind(wait, "snd_pcm_wait");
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

// The sound device belongs to a thread of its own, started when the program first waits
// after a tone was asked for: loading libasound, reading its configuration and every call
// on the device happen there, so no frame and no key ever waits for sound. The key path
// only leaves the latest request.
struct AlsaTones::State : std::enable_shared_from_this<AlsaTones::State> {
    struct Request {
        bool tone = false;  // false: silence
        double hertz = 0;
        Micros length{0};
        Steady::time_point at{};
    };

    std::mutex mutex;
    std::condition_variable changed;
    Request request;
    std::uint64_t serial = 0;  // counts requests
    std::uint64_t taken = 0;   // the last request the thread has taken
    bool quit = false;
    bool finished = false;  // the thread has let the device go
    std::thread worker;

    void post(const Request& r) {
        {
            std::lock_guard lock(mutex);
            request = r;
            ++serial;
        }
        changed.notify_one();
    }

    void startWorker() {
        worker = startBackgroundThread([self = shared_from_this()] { self->run(); });
    }

    static std::vector<std::int16_t> squareWave(double hertz, Micros length) {
        auto frames =
            static_cast<std::size_t>(std::ceil(kRate * static_cast<double>(length.count()) / 1e6));
        std::vector<std::int16_t> samples(frames);
        const double halfPeriod = kRate / (2.0 * std::max(hertz, 1.0));
        for (std::size_t i = 0; i < frames; ++i)
            samples[i] = (static_cast<long>(static_cast<double>(i) / halfPeriod) % 2) ? -kAmplitude
                                                                                      : kAmplitude;
        return samples;
    }

    void run() {
        Alsa alsa;
        snd_pcm_t* pcm = alsa.bindAll() ? alsa.openDevice() : nullptr;
        std::vector<std::int16_t> samples;
        std::size_t sent = 0;
        std::uint64_t seen = 0;
        std::unique_lock lock(mutex);
        while (true) {
            if (!(pcm && sent < samples.size()))
                changed.wait(lock, [&] { return quit || serial != seen; });
            if (quit) break;
            std::optional<Request> fresh;
            if (serial != seen) {
                seen = taken = serial;
                fresh = request;
            }
            // The device is driven without the lock: a request never waits for it.
            lock.unlock();
            if (fresh && pcm) begin(alsa, pcm, *fresh, samples, sent);
            while (pcm && sent < samples.size()) {
                const snd_pcm_sframes_t n =
                    alsa.writei(pcm, samples.data() + sent, samples.size() - sent);
                if (n == -EAGAIN) {
                    waitForRoom(alsa, pcm);  // then look for a new request first
                    break;
                }
                if (n < 0) {
                    if (alsa.recover(pcm, static_cast<int>(n), 1) < 0) sent = samples.size();
                    continue;
                }
                sent += static_cast<std::size_t>(n);
            }
            lock.lock();
        }
        lock.unlock();
        if (pcm) {
            alsa.drop(pcm);
            alsa.close(pcm);
        }
        lock.lock();
        finished = true;
        changed.notify_all();
    }

    // A new tone, or silence, in place of what sounds now.
    static void begin(const Alsa& alsa, snd_pcm_t* pcm, const Request& r,
                      std::vector<std::int16_t>& samples, std::size_t& sent) {
        sent = 0;
        if (!r.tone) {
            samples.clear();
            snd_pcm_sframes_t delay = 0;
            if (alsa.delay(pcm, &delay) == 0 && delay <= kClickFrames) return;  // the click
            alsa.drop(pcm);
            alsa.prepare(pcm);
            return;
        }
        alsa.drop(pcm);
        alsa.prepare(pcm);
        samples = squareWave(r.hertz, r.length);
        // A tone asked for while the device was opening sounds late; a long one from where
        // it would be by now.
        if (samples.size() > kLateWholeFrames) {
            const double late = std::chrono::duration<double>(Steady::now() - r.at).count();
            sent = std::min(samples.size(), static_cast<std::size_t>(late * kRate));
        }
    }

    static void waitForRoom(const Alsa& alsa, snd_pcm_t* pcm) {
        if (alsa.wait(pcm, 5) < 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
};

AlsaTones::AlsaTones() : state_(std::make_shared<State>()) {}

AlsaTones::~AlsaTones() {
    std::unique_lock lock(state_->mutex);
    state_->quit = true;
    state_->changed.notify_all();
    if (!state_->worker.joinable()) return;
    // A sound server that stops answering must not keep the program from ending: a thread
    // not done by then is left to the end of the process (it holds its own share of the
    // state).
    const bool done = state_->changed.wait_for(lock, std::chrono::milliseconds(300),
                                               [&] { return state_->finished; });
    lock.unlock();
    if (done)
        state_->worker.join();
    else
        state_->worker.detach();
}

void AlsaTones::start(double hertz, Micros length) {
    state_->post({true, hertz, length, Steady::now()});
    wanted_ = true;
}

void AlsaTones::stop() {
    if (!wanted_) return;  // before the first tone there is nothing to silence
    {
        // A click not yet taken up by the sound thread is let run out, as one that is
        // already sounding is: silencing it at once would lose every click.
        std::lock_guard lock(state_->mutex);
        const State::Request& last = state_->request;
        if (state_->serial != state_->taken && last.tone && last.length <= kClickLength) return;
    }
    state_->post({false, 0, Micros(0), Steady::now()});
}

void AlsaTones::service() {
    // The first tone opens the device once the program waits: the key that asked for it
    // has been answered on screen by then, and the thread's loading never competes with it.
    if (wanted_ && !state_->worker.joinable()) {
        std::lock_guard lock(state_->mutex);
        state_->startWorker();
    }
}

}  // namespace vk

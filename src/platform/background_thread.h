#pragma once
// Threads that work behind the screens (the sound device, the history's sync) take none of
// the signals meant for the key wait, which must see a quit or a resize at once. Faults
// stay deliverable, so that a crash on such a thread still restores the terminal.
#include <signal.h>

#include <system_error>
#include <thread>
#include <utility>

namespace vk {

// Starts `work` on a new thread; an empty thread when none can be started.
template <typename Work>
std::thread startBackgroundThread(Work&& work) {
    sigset_t blocked, previous;
    sigfillset(&blocked);
    for (int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP})
        sigdelset(&blocked, fault);
    pthread_sigmask(SIG_SETMASK, &blocked, &previous);
    std::thread thread;
    try {
        thread = std::thread(std::forward<Work>(work));
    } catch (const std::system_error&) {
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return thread;
}

}  // namespace vk

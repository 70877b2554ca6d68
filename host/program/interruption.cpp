#include "host/program/interruption.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

namespace program {
namespace {

// The handler may only read memory and call async-signal-safe functions, so
// the temporaries live in a fixed table: a folder's descriptor and a name.
// A slot is free, taken (being filled or emptied) or held (the handler's).
enum SlotState : int { kFree, kTaken, kHeld };

struct Slot {
    std::atomic<int> state{kFree};
    int folderFd = -1;
    char name[NAME_MAX + 1] = {};
};
static_assert(std::atomic<int>::is_always_lock_free);

// One temporary at a time per worker, and there are at most 1024 workers.
constexpr int kSlots = 1056;
Slot slots[kSlots];

std::atomic<bool> dying{false};
// The workers between registering a temporary and having made it. Once the
// handler has begun, none enters, and it waits for those inside to leave, so
// that every file it must remove is in the table when it looks.
std::atomic<int> making{0};
static_assert(std::atomic<int>::is_always_lock_free);
// Whether this thread is inside: the handler does not wait for itself.
thread_local bool makingHere = false;

[[noreturn]] void RemoveAndEnd(int signal) {
    // A second signal on another thread waits for the first to end the program.
    if (dying.exchange(true)) {
        for (;;) pause();
    }
    const int mine = makingHere ? 1 : 0;
    while (making.load() > mine) {
        // A worker leaves within a few system calls.
    }
    for (Slot& slot : slots) {
        if (slot.state.load(std::memory_order_acquire) != kFree)
            unlinkat(slot.folderFd, slot.name, 0);
    }
    // Ended by the signal itself, so that the parent sees which one it was.
    struct sigaction standard = {};
    standard.sa_handler = SIG_DFL;
    sigaction(signal, &standard, nullptr);
    raise(signal);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    _exit(128 + signal);
}

extern "C" void RemoveTemporariesAndEnd(int signal) {
    RemoveAndEnd(signal);
}

}  // namespace

void EndBySignal(int signal) {
    // The signals that end the program wait while the temporaries go.
    sigset_t set;
    sigemptyset(&set);
    for (int blocked : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&set, blocked);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    RemoveAndEnd(signal);
}

void RemoveTemporariesOnSignals() {
    struct sigaction action = {};
    action.sa_handler = RemoveTemporariesAndEnd;
    sigfillset(&action.sa_mask);
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    for (int signal : {SIGPIPE, SIGXFSZ}) sigaction(signal, &ignore, nullptr);
}

TemporaryFile::TemporaryFile(int folderFd, const std::string& name) {
    if (name.size() > NAME_MAX) return;
    for (int i = 0; i < kSlots; ++i) {
        int expected = kFree;
        if (!slots[i].state.compare_exchange_strong(expected, kTaken)) continue;
        slots[i].folderFd = folderFd;
        std::memcpy(slots[i].name, name.c_str(), name.size() + 1);
        slots[i].state.store(kHeld, std::memory_order_release);
        slot_ = i;
        return;
    }
}

TemporaryFile::~TemporaryFile() {
    if (slot_ >= 0) slots[slot_].state.store(kFree, std::memory_order_release);
}

bool TemporaryFile::Make(const std::function<bool()>& make) {
    makingHere = true;
    making.fetch_add(1);
    if (dying.load()) {
        // The handler is removing the temporaries and ending the program.
        making.fetch_sub(1);
        makingHere = false;
        for (;;) pause();
    }
    const bool made = make();
    making.fetch_sub(1);
    makingHere = false;
    return made;
}

}  // namespace program

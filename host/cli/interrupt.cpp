/*
 * Handlers for SIGINT and SIGTERM set one flag, which running code polls through
 * interruptRequested.
 */
#include "interrupt.h"

#include <csignal>

namespace gatecomp::cli {

namespace {

// volatile sig_atomic_t is a type that a signal handler may portably write.
volatile std::sig_atomic_t requested = 0;

extern "C" void onInterrupt(int) { requested = 1; }

}  // namespace

void catchInterrupts() {
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool interruptRequested() { return requested != 0; }

}  // namespace gatecomp::cli

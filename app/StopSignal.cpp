#include "app/StopSignal.h"

#include <csignal>

namespace {

volatile std::sig_atomic_t g_stop = 0;

void on_stop_signal(int sig) {
    if (g_stop) {
        // A second signal means the loop is not listening: go now.
        std::signal(sig, SIG_DFL);
        std::raise(sig);
        return;
    }
    g_stop = 1;
}

}  // namespace

void install_stop_signals() {
    struct sigaction action = {};
    action.sa_handler = on_stop_signal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool stop_requested() {
    return g_stop != 0;
}

/*
 * Counts seconds in a static total, which carries over from one Probe or test to the next.
 */
#include "support/Probe.h"

#include "engine/core/World.h"

int Probe::ticks = 0;

Sequence Probe::Tick() {
    while (true) {
        co_await seconds(1.0f);
        ++ticks;
    }
}

void Probe::on_start() {
    if (flag) {
        start_sequence(Tick());
        call_later("Ping", 2.0f);
    }
}

ERRAND_REGISTER_LOCAL_COMPONENT(Probe)

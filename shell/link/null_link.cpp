/*
 * Completes every link call at once; each transmit and poll only calls dropPending, so nothing
 * stays waiting on a medium.
 */
#include "shell/link/null_link.h"

int NullLink::connect() { return 0; }
bool NullLink::isLocal() { return true; }
void NullLink::disconnect() {}

int NullLink::transmit(uint8_t, const uint8_t*, uint16_t, uint8_t, uint32_t) {
    dropPending();
    return 0;
}

void NullLink::poll() { dropPending(); }

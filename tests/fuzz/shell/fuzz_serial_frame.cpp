// Arbitrary bytes from the serial line into the link's frame reader: every frame it delivers
// must fit a message, and nothing is read or written past the reader's buffers.
#include <cstdint>
#include <cstdlib>

#include "shell/link/serial/serial_link.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SerialLink link;
    // Split the input in two deliveries, as the receive ring hands it over in pieces.
    size_t half = size / 2;
    link.receiveBytes(data, half);
    link.receiveBytes(data + half, size - half);
    while (auto* m = static_cast<LinkMessage*>(link.received.popFront())) {
        if (m->length > LinkPayloadSize || m->type == Ack) abort();
        delete m;
    }
    return 0;
}

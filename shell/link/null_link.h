// The link of a one-player game: no medium, every send released at once, nothing arrives. The
// echo list still carries each action to the next pump, so one player and two take the same path.
#pragma once
#include "shell/link/link.h"

class NullLink : public Link {
public:
    NullLink() = default;

    int connect() override;
    bool isLocal() override;
    void disconnect() override;
    int transmit(uint8_t type, const uint8_t* payload, uint16_t length, uint8_t ackRequest,
                 uint32_t sequence) override;
    void poll() override;
};

// The status bar of the two campaign screens, "CampaignOrder" and "CampaignMove": the text, or
// for none the victory gauge.
#pragma once
#include <cstdint>

#include "shell/program/status_holder.h"

class CampaignStatusScreen : public GameScreen {
public:
    using GameScreen::GameScreen;

    void show(const char* text) override;
    // The empty bar shows the gauge: drawn again when its figures moved.
    bool emptyLineMoved() const override;
    // Drawn and shown, every idle task waiting, and no key, mouse event or link message to take:
    // a pass now would do nothing but what the clock brings.
    bool waitsOnNothing() const;

private:
    // The figures the gauge was last drawn from.
    struct Gauge {
        int32_t usa = 0, csa = 0;
        uint8_t lower = 0, upper = 0, balance = 0;
        friend bool operator==(const Gauge&, const Gauge&) = default;
    };
    static Gauge gaugeNow();
    Gauge gaugeShown_;
};

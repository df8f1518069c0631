// A war on its own for the rules' tests: it keeps the texts it is told and nothing else.
#pragma once
#include <string>
#include <vector>

#include "campaign/world/campaign_war.h"

namespace world_test {

struct ToldWar : CampaignWar {
    void showReport(const char* text, const char*) override { texts.push_back(text); }
    void showBattleReport(const char* text, const char*, uint8_t, Facility*, void*, Encounter*) override {
        texts.push_back(text);
    }
    std::vector<std::string> texts;
};

} // namespace world_test

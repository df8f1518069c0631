// scenario_maker CAMPAIGN_DIR PROJECTION SCENARIO_FILE: makes the campaign scenario
// "gamedata\start.cam" from the history in data/campaign and the map's projection
// (data/geo/projection.txt): the fixed map, both orders of battle of April 1861 and the
// changing parts as the campaign opens.
#include <cstdio>
#include <string>

#include "tools/scenario/theatre_world.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: scenario_maker CAMPAIGN_DIR PROJECTION SCENARIO_FILE\n");
        return 2;
    }
    std::string error;
    if (!kit::makeTheatreScenario(argv[1], argv[2], argv[3], error)) {
        std::fprintf(stderr, "scenario_maker: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

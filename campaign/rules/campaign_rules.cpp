#include "campaign/rules/campaign_rules.h"

#include "data/texts/names.h"

const StoresVector cityProductionProfiles[ProductionKinds] = {
    {{255, 64, 100, 255}},
    {{64, 128, 255, 96}},
    {{150, 100, 200, 150}},
    {{128, 128, 128, 128}},
};

const int32_t regimentSpeeds[MarchArms][MarchGrades] = {
    {262, 223, 273, 223},
    {347, 397, 372, 322},
    {297, 322, 347, 297},
};

// Cost (four kinds), days, flags, name, required production level.
const BuildKind buildKinds[BuildKindCount] = {
    {{{200, 0, 0, 400}}, 42, BuildSeveral | BuildScaledTime | BuildCityOnly, texts::InfantryClass, 0},  // 0
    {{{200, 0, 0, 200}}, 28, BuildSeveral | BuildScaledTime | BuildCityOnly, texts::InfantryClass + 1, 1},  // 1
    {{{200, 0, 0, 800}}, 56, BuildSeveral | BuildScaledTime | BuildCityOnly, texts::InfantryClass + 2, 2},  // 2
    {{{100, 20, 0, 300}}, 84, BuildSeveral | BuildScaledTime | BuildCityOnly, texts::InfantryClass + 3, 3},  // 3
    {{{200, 200, 0, 2400}}, 112, BuildSeveral | BuildScaledTime | BuildCityOnly, texts::CavalryClass, 0},  // 4
    {{{200, 200, 0, 1600}}, 56, BuildSeveral | BuildScaledTime | BuildCityOnly, texts::CavalryClass + 1, 1},  // 5
    {{{200, 200, 0, 4000}}, 168, BuildSeveral | BuildScaledTime | BuildCityOnly, texts::CavalryClass + 2, 2},  // 6
    {{{200, 200, 0, 3600}}, 140, BuildSeveral | BuildScaledTime | BuildCityOnly, texts::CavalryClass + 3, 3},  // 7
    {{{20, 20, 0, 300}}, 56, BuildSeveral | BuildScaledTime | BuildCityOnly, texts::ArtilleryClass, 0},  // 8
    {{{20, 20, 0, 200}}, 56, BuildSeveral | BuildScaledTime | BuildCityOnly, texts::ArtilleryClass + 1, 1},  // 9
    {{{20, 20, 0, 400}}, 84, BuildSeveral | BuildScaledTime | BuildCityOnly, texts::ArtilleryClass + 2, 2},  // 10
    {{{100, 0, 0, 1000}}, 140, BuildSeveral | BuildScaledTime | BuildCityOnly, texts::ArtilleryClass + 3, 3},  // 11
    {{{40, 0, 0, 1600}}, 112, BuildSeveral | BuildCityOnly, texts::ShipKind, 0},  // 12
    {{{40, 0, 0, 2400}}, 126, BuildSeveral | BuildCityOnly, texts::ShipKind + 1, 3},  // 13
    {{{20, 0, 0, 1000}}, 56, BuildSeveral | BuildCityOnly, texts::ShipKind + 2, 1},  // 14
    {{{20, 0, 0, 1600}}, 84, BuildSeveral | BuildCityOnly, texts::ShipKind + 3, 2},  // 15
    {{{20, 100, 160, 40}}, 14, 0, texts::ImprovementKind, 3},  // 16
    {{{20, 0, 0, 800}}, 28, 0, texts::ImprovementKind + 1, 0},  // 17
    {{{20, 300, 0, 800}}, 28, 0, texts::ImprovementKind + 2, 3},  // 18
    {{{20, 0, 0, 800}}, 14, BuildCityOnly, texts::ImprovementKind + 3, 0},  // 19
    {{{20, 100, 200, 800}}, 28, BuildCityOnly, texts::ImprovementKind + 4, 2},  // 20
    {{{20, 0, 0, 800}}, 28, 0, texts::ImprovementKind + 5, 1},  // 21
    {{{100, 20, 0, 400}}, 56, BuildCityOnly, texts::InfantryClass + 4, 4},  // 22
    {{{20, 0, 0, 800}}, 28, BuildCityOnly, texts::ImprovementKind + 6, 3},  // 23
    {{{20, 0, 0, 800}}, 28, BuildCityOnly, texts::ImprovementKind + 7, 4},  // 24
    {{{0, 0, 0, 1000}}, 28, BuildCityOnly, texts::ImprovementKind + 8, 4},  // 25
};

#include "campaign/rules/campaign_rules.h"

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

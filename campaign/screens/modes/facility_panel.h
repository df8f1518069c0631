// The information panel of a place on the side panel: its name in a frame of the owner's
// colour, two pictures, twelve buttons for what has been or can be built there with the
// progress of what is being built, and the stores of the place and its supplier. What it shows
// of the other side's places depends on the first realism setting. City mode keeps a panel
// state to turn the buttons into hot spots.
#pragma once
#include <array>
#include <cstdint>

#include "framework/graphics/rect.h"

class CampaignWorld;
class Facility;
struct StoresVector;
class Viewport;

constexpr int FacilityRowCount = 12;
constexpr int8_t NoBuildKind = -1;
constexpr uint8_t NoGroupKind = 255;

struct FacilityButtonRow {
    int16_t x, y, w, h;
    int8_t kind;       // NoBuildKind for a group row
    uint8_t cityOnly;
    uint8_t sprite;
    uint16_t typeMask;
};
extern const FacilityButtonRow facilityButtonRows[FacilityRowCount];
// The four group rows' kinds (rows 8 to 11), NoGroupKind ending a shorter group.
extern const uint8_t buildGroupKinds[4][5];
constexpr int FirstGroupRow = 8;

// FacilityButtonState::status
constexpr uint8_t FacilityPresent = 0x01;
constexpr uint8_t FacilityBuildable = 0x02;

struct FacilityButtonState {
    uint8_t shown = 0;
    uint8_t sprite = 0;
    uint8_t status = 0;
    uint8_t daysLeft = 0;
    uint8_t buildDays = 0;
};

struct FacilityPanelState {
    // The state of each row for the place as the player sees it.
    void compute(const CampaignWorld& world, Facility* place);
    // Into the side panel's viewport, on the owner's backdrop or plain.
    void draw(const CampaignWorld& world, Viewport& viewport, bool plain) const;

    Facility* place = nullptr;
    std::array<FacilityButtonState, FacilityRowCount> rows{};
    StoresVector* own = nullptr;
    StoresVector* supplier = nullptr;
};

// The panel of the place, freshly computed, on the owner's backdrop.
void drawFacilityPanel(const CampaignWorld& world, Facility* place, Viewport& viewport);

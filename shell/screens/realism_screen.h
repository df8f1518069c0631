// The "Realism" screen: the nine realism settings, one by one or all at once with five
// presets, before a new game. Every change travels as RealismChange and takes effect on both
// machines when applied; the screen closes when both players agree to start or to go back.
#pragma once
#include <cstdint>

#include "shell/screens/calendar_date.h"
#include "shell/options/game_options.h"
#include "shell/program/shared_buttons.h"
#include "shell/program/status_holder.h"

// The positions of the children.
enum RealismChild : int {
    RealismExit = 0,
    RealismClock = 1,
    RealismOptions = 2,
    RealismEncyclopedia = 3,
    RealismStart = 4,
    RealismEscape = 5,
    RealismFirstPreset = 6,    // levels 0 to 4
    RealismFirstSetting = 11,  // the settings shown, in the form's order
};

// The results.
constexpr int32_t RealismStartResult = 0;
constexpr int32_t RealismBackResult = -2;

class RealismScreen : public FrontEndScreen {
public:
    // The "Realism" sync point; the form's constructor then makes the children.
    RealismScreen();
    // The second "Realism" sync point.
    ~RealismScreen() override;

    void draw() override;
    void onMessage(LinkMessage* message) override;

    // The child that shows setting k, or null when this form does not show it.
    Widget* child(int n) const { return children[n]; }
    Widget* settingWidget(int k) const { return settingWidget_[k] ? children[settingWidget_[k]] : nullptr; }

    CalendarDate date;

protected:
    // Children 0 to 10, common to both forms, and the setting buttons for the given settings.
    void makeChildren(const uint8_t* settings, int count);

    uint8_t settingWidget_[RealismSettingCount] = {};
};

// All nine settings.
class CampaignRealismScreen : public RealismScreen {
public:
    CampaignRealismScreen();
};

// The six settings a stand-alone battle reads: 1, 2, 4, 5, 6 and 7.
class BattleRealismScreen : public RealismScreen {
public:
    BattleRealismScreen();
};

// Run the form, then store the settings in "qfn.ini" whatever the result: 0 start, -2 back.
int runCampaignRealism();
int runBattleRealism();

// One setting: its level under its picture; the left button raises it, the right lowers it,
// both wrapping.
class SettingButton : public Widget {
public:
    SettingButton(RealismScreen* screen, uint8_t setting, Box rect);
    void handleEvent(InputEvent* event, Dialog* dialog) override;
    void draw() override;

    RealismScreen* screen;
    uint8_t index;
};

// Sets all nine settings to one level.
class PresetButton : public Widget {
public:
    PresetButton(RealismScreen* screen, uint8_t level, Box rect);
    void handleEvent(InputEvent* event, Dialog* dialog) override;
    void draw() override;

    RealismScreen* screen;
    uint8_t index;
};

// The level a click gives: the left button alone raises (4 wraps to 0), any press with the
// right button lowers (0 wraps to 4), anything else keeps it.
uint8_t clickedLevel(uint8_t level, int buttons);

#include "campaign/screens/organisation/org_screen.h"

#include "campaign/army/army_services.h"
#include "campaign/army/side_list.h"
#include "data/art/game.h"
#include "framework/display/graphics_system.h"
#include "framework/media/sprite_library.h"
#include "shell/options/game_options.h"
#include "shell/program/shared_buttons.h"

OrgScreen* currentOrgScreen = nullptr;

namespace {

// Done: cancels a pick in progress, else closes the screen.
class DoneButton : public SpriteButton {
public:
    DoneButton(OrgScreen* screen, Box rect) : SpriteButton(screen, gamesprite::Start, rect), screen_(screen) {}
    void handleEvent(InputEvent* event, Dialog*) override {
        if (!event->buttons) return;
        if (screen_->picking()) {
            screen_->cancelPick();
            screen_->dialogFlags |= Dialog::FullRedraw;
        } else {
            screen_->close(0);
        }
    }

private:
    OrgScreen* screen_;
};

// The appliers' hooks: any applied change may have freed formations; this player's own change
// is then selected.
void orderOfBattleChanged() {
    if (currentOrgScreen) currentOrgScreen->forgetFreed();
}

void showOnOrgScreen(Formation* formation) {
    OrgScreen* screen = currentOrgScreen;
    if (!screen) return;
    if (formation) screen->selectPath(formation);
    screen->dialogFlags |= Dialog::FullRedraw;
}

Formation* runScreen(SideList* sides, Formation* formation, uint8_t* ordersWanted, Dialog* caller, uint8_t mode) {
    const bool onePlayer = !gameOptions || gameOptions->players == 1;
    if (onePlayer && caller) caller->pause = 1;
    Formation* answer = nullptr;
    int32_t result = 0;
    {
        OrgScreen screen(sides, formation, caller, mode);
        result = screen.run();
        answer = screen.current;
    }
    if (onePlayer && caller) caller->pause = 0;
    if (ordersWanted) *ordersWanted = result == 1 ? 1 : 0;
    if (answer && answer->level == LevelRegiment) answer = answer->parent;
    if (answer && answer->level == LevelSide) answer = nullptr;
    return answer;
}

} // namespace

OrgScreen::OrgScreen(SideList* sides_, Formation* formation, Dialog* parent, uint8_t mode_)
    : Dialog(parent), mode(mode_), sides(sides_) {
    if (sides) {
        if (formation) {
            sideRoot = sides->find(formation->side());
            current = formation;
        } else {
            sideRoot = sides->find(gameOptions ? gameOptions->ownSide : 1);
            current = sideRoot;
        }
    }
    selectPath(current);
    if (SpriteLibrary* library = gameOptions ? gameOptions->gameSprites : nullptr)
        backdrop = library->get(sideRoot && sideRoot->side() == 1 ? gamesprite::UnionBackdrop
                                                                  : gamesprite::ConfederateBackdrop);
    allocateChildren(6);
    children[0] = tree = new TreePanel(this, Box(5, 47, 630, 321));
    children[1] = unitPool = new Pool(this, Box(8, 377, 288, 97), false);
    children[2] = generalPool = new Pool(this, Box(300, 377, 215, 97), true);
    children[3] = infoLine = new InfoLine(this, Box(5, 5, 630, 38));
    children[4] = new DoneButton(this, Box(519, 373, 113, 105));
    children[5] = new EscapeKey(this);
    currentOrgScreen = this;
    savedShow_ = orderOfBattleServices.showOnOrgScreen;
    savedChanged_ = orderOfBattleServices.orderOfBattleChanged;
    orderOfBattleServices.orderOfBattleChanged = orderOfBattleChanged;
    orderOfBattleServices.showOnOrgScreen = showOnOrgScreen;
    if (sides) {
        savedDelete_ = sides->onDelete;
        savedRetired_ = sides->onRetired;
        sides->onDelete = [this](Formation* f) {
            if (savedDelete_) savedDelete_(f);
            forgetFormation(f);
        };
        sides->onRetired = [this](const General& g) {
            if (savedRetired_) savedRetired_(g);
            forgetGeneral(&g);
        };
    }
}

OrgScreen::~OrgScreen() {
    currentOrgScreen = nullptr;
    if (sides) {
        sides->onDelete = std::move(savedDelete_);
        sides->onRetired = std::move(savedRetired_);
    }
    orderOfBattleServices.orderOfBattleChanged = savedChanged_;
    orderOfBattleServices.showOnOrgScreen = savedShow_;
    if (backdrop) backdrop->release();
    backdrop = nullptr;
    deleteChildren();
}

void OrgScreen::draw() {
    showPicture("art\\screens\\cal_scrn.lbm");
    WidgetGroup::draw();
}

void OrgScreen::setCurrent(Formation* formation) {
    current = formation;
    selectPath(formation);
}

void OrgScreen::cancelPick() {
    passCursor = defaultCursor = 0;
    pickedUnit = nullptr;
    pickedGeneral = nullptr;
    hovered = nullptr;
    pickFlags &= uint8_t(~PickStateMask);
}

void OrgScreen::forgetFormation(const Formation* formation) {
    if (pickedUnit == formation) pickedUnit = nullptr;
    if (menuUnit == formation) menuUnit = nullptr;
    if (current == formation) current = sideRoot;
    // A commander still in his command goes with it.
    if (formation->commander) forgetGeneral(formation->commander.get());
}

void OrgScreen::forgetGeneral(const General* general) {
    if (pickedGeneral == general) pickedGeneral = nullptr;
    if (menuGeneral == general) menuGeneral = nullptr;
}

void OrgScreen::forgetFreed() {
    // A pick whose unit or general went cannot complete.
    if (picking() && (pickFlags & PickMovesUnit ? !pickedUnit : !pickedGeneral)) cancelPick();
    if (unitPool && unitPool->list) unitPool->list->hoveredEntry = nullptr;
    if (generalPool && generalPool->list) generalPool->list->hoveredEntry = nullptr;
    hovered = nullptr;
    if (tree) {
        tree->retireHotSpots();
        tree->markForRedraw();
    }
    selectPath(nullptr);
    dialogFlags |= FullRedraw;
}

bool canActOn(const OrgScreen& screen, const Formation* formation) {
    if (!formation) return false;
    if (screen.inCampaign()) return true;
    return formation->battleUnit && !(formation->battleUnit->flags & UnitDestroyed);
}

Formation* runOrgScreen(SideList* sides, Formation* formation, uint8_t* ordersWanted, Dialog* caller) {
    return runScreen(sides, formation, ordersWanted, caller, OrgInCampaign);
}

Formation* runOrgScreenInBattle(SideList* sides, Formation* formation, uint8_t* ordersWanted, Dialog* caller) {
    return runScreen(sides, formation, ordersWanted, caller, OrgInBattle);
}

Formation* openOrganisationScreen(Dialog* caller, Formation* formation, uint8_t* ordersWanted) {
    SideList* sides = orderOfBattleServices.activeSideList ? orderOfBattleServices.activeSideList() : nullptr;
    if (!sides) return nullptr;
    Formation* answer = runOrgScreen(sides, formation, ordersWanted, caller);
    if (caller) caller->dialogFlags |= Dialog::FullRedraw;
    return answer;
}

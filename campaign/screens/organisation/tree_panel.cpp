// The tree panel: one branch of the order of battle drawn as a family tree, with arrows to the
// further siblings of a row, add slots that receive moved units and generals, and a hot spot
// on every icon. The panel also completes a pick: a click on a target sends the message.
#include <algorithm>
#include <cstdlib>

#include "campaign/army/formation_classes.h"
#include "campaign/army/order_messages.h"
#include "campaign/army/side_list.h"
#include "campaign/screens/organisation/org_screen.h"
#include "data/art/game.h"
#include "data/texts/names.h"
#include "framework/dialogs/message_box.h"
#include "framework/display/graphics_system.h"
#include "framework/display/mouse.h"
#include "framework/display/screen.h"
#include "framework/files/language.h"
#include "framework/graphics/font.h"
#include "framework/media/sprite_library.h"
#include "shell/options/game_options.h"
#include "shell/screens/gauges.h"

namespace {

struct Row {
    int advance, span, iconHeight, y, commanded, uncommanded, pointerCommanded, pointerUncommanded;
};
constexpr Row Rows[5] = {
    {0, 0, 0, 0, 128, 136, 14, 22},   {20, 65, 24, 12, 128, 136, 14, 22}, {20, 55, 20, 68, 130, 138, 16, 24},
    {20, 35, 15, 118, 132, 140, 18, 26}, {20, 32, 12, 153, 134, 142, 20, 28},
};
constexpr int RegimentSprites[4] = {gamesprite::RegimentIcon, gamesprite::RegimentIcon + 1, gamesprite::RegimentIcon + 2, 0};
constexpr int8_t RegimentPointers[4] = {11, 12, 13, 0};
constexpr int RegimentTop = 179;
constexpr int RegimentPitch = 23;
constexpr int RegimentsShown = 6;
constexpr int BrigadeColumn = 34;
constexpr int RightMargin = 62;
constexpr int MaxChildren = 31;
constexpr int MaxRegimentMen = 1000;

constexpr uint8_t LineNormal = 240;
constexpr uint8_t LineMoving = 255;
constexpr uint8_t LineCurrent = 23;
enum NodeState { StateNormal, StatePicked, StateMoving, StateCurrent, StateBelowCurrent };

uint8_t stateColour(int s) { return s == StateMoving ? LineMoving : s == StateBelowCurrent ? LineCurrent : LineNormal; }

SpriteLibrary* sprites() { return gameOptions ? gameOptions->gameSprites : nullptr; }

Point spriteSize(int n) {
    SpriteLibrary* library = sprites();
    if (!library) return Point(0, 0);
    Sprite* s = library->get(n);
    if (!s) return Point(0, 0);
    Point size(s->width, s->height);
    s->release();
    return size;
}

int childCountOf(const Formation* f) {
    int n = 0;
    for (const Formation* c = f ? f->firstChild : nullptr; c; c = c->nextSibling) ++n;
    return n;
}

class UnitHotSpot : public HotSpot {
public:
    UnitHotSpot(Box area, Formation* unit, int8_t pointer) : HotSpot(area), unit(unit), pointer(pointer) {}
    void hover(OrgScreen& screen) override {
        if (unit && screen.infoLine) screen.infoLine->showFormation(*unit);
    }
    void click(const InputEvent& event, OrgScreen& screen) override;
    Formation* formation() const override { return unit; }
    Formation* unit;
    int8_t pointer;
};

class ArrowHotSpot : public HotSpot {
public:
    ArrowHotSpot(Box area, int level, bool next) : HotSpot(area), level(level), next(next) {}
    void hover(OrgScreen& screen) override {
        if (screen.infoLine) screen.infoLine->showText(getString(texts::TreeArrowHint));
    }
    void click(const InputEvent& event, OrgScreen& screen) override;
    int level;
    bool next;
};

class AddSlotHotSpot : public HotSpot {
public:
    AddSlotHotSpot(Box area, Formation* unit) : HotSpot(area), unit(unit) {}
    void hover(OrgScreen& screen) override {
        if (screen.picking() && screen.infoLine) screen.infoLine->showText(getString(texts::AddSlotHint));
    }
    void click(const InputEvent& event, OrgScreen& screen) override;
    Formation* formation() const override { return unit; }
    bool isAddSlot() const override { return true; }
    Formation* unit;
};

// A completed pick leaves the target drawn as picked until the next one.
void pickDone(OrgScreen& screen, Formation* target) {
    screen.cancelPick();
    screen.pickedUnit = target;
    screen.dialogFlags |= Dialog::FullRedraw;
}

void UnitHotSpot::click(const InputEvent& event, OrgScreen& screen) {
    if (event.buttons != 1 || !unit) return;
    Formation* target = unit;
    if (!screen.picking()) {
        if (canActOn(screen, target))
            runActionMenu(screen, target, target->commander.get(), pointer, Point(event.x, event.y));
        return;
    }
    Formation* picked = screen.pickedUnit;
    const SideList& sides = *screen.sides;
    if (target == picked) {
        pickDone(screen, target);
        return;
    }
    Regiment* moving = picked ? asRegiment(picked) : nullptr;
    if (moving) {
        if (Regiment* into = asRegiment(target)) {
            const int men = moving->menPresent + moving->menAbsent + into->menPresent + into->menAbsent;
            if (into->arm() != moving->arm() || men > MaxRegimentMen) return;
            // The question runs its own loop: what it acts on may go meanwhile.
            screen.menuUnit = target;
            const Point at = Point(int16_t(event.x + screen.tree->x), int16_t(event.y + screen.tree->y));
            const int answer = runMessageBoxAt(&screen, at, getString(texts::MergeQuestion), getString(texts::MergeButtons));
            target = screen.menuUnit;
            screen.menuUnit = nullptr;
            if (answer != 0 || !target || !screen.pickedUnit || screen.closing()) return;
            sendTransferMessage(sides, screen.pickedUnit, target);
        } else {
            if (target->level == LevelBrigade && childCountOf(target) >= RegimentsShown) return;
            sendTransferMessage(sides, moving, target);
        }
    } else {
        if (target->level == LevelRegiment) return;
        if (screen.pickedGeneral && !(screen.pickFlags & PickMovesUnit)) {
            // The general the target loses would have nowhere to wait.
            if (generalWouldBePooled(sides, screen.pickedGeneral, target)) {
                runMessageBox(&screen, getString(texts::GeneralPoolFull), getString(texts::Ok));
                return;
            }
            sendAssignGeneralMessage(sides, screen.pickedGeneral, target);
        } else if (picked)
            sendTransferMessage(sides, picked, target);
        else
            return;
    }
    pickDone(screen, target);
}

void ArrowHotSpot::click(const InputEvent&, OrgScreen& screen) {
    int32_t& counter = screen.path[level];
    const int32_t before = counter;
    if (!next) {
        if (counter > 0) --counter;
    } else {
        ++counter;
    }
    if (counter == before) return;
    for (int l = level + 1; l < 5; ++l) screen.path[l] = 0;
    screen.selectPath(nullptr);
    screen.tree->markForRedraw();
}

void AddSlotHotSpot::click(const InputEvent& event, OrgScreen& screen) {
    if (!screen.inCampaign() || event.buttons != 1 || !screen.picking() || !unit) return;
    if (childCountOf(unit) >= MaxChildren) return;
    if (screen.pickedGeneral && !(screen.pickFlags & PickMovesUnit))
        sendNewFormationMessage(*screen.sides, unit, screen.pickedGeneral);
    else if (screen.pickedUnit)
        sendTransferMessage(*screen.sides, screen.pickedUnit, unit);
    else
        return;
    screen.cancelPick();
    screen.dialogFlags |= Dialog::FullRedraw;
}

} // namespace

// The drawing walk: the panel's cursor advances to the right as the branches are drawn.
struct TreeDrawing {
    TreePanel& panel;
    OrgScreen& screen;
    Viewport v;
    SpriteLibrary* library = sprites();

    int limit() const { return panel.w - RightMargin; }
    void advance(int n) {
        panel.cursor += n;
        if (panel.cursor >= limit()) panel.full = 1;
    }

    // Width of the branch as the drawing will lay it out, for centring.
    int width(const Formation* f, int x, bool& firstBranch) const {
        if (f->level == LevelSide) firstBranch = true;
        int w = 0;
        const Formation* child = f->firstChild;
        if (!child) return 0;
        if (firstBranch && f->level < LevelBrigade) {
            for (int skip = screen.path[f->level + 1]; skip > 0 && child; --skip) child = child->nextSibling;
        }
        if (screen.inCampaign() && f->level == LevelDivision) w += 20;
        w += Rows[f->level].advance;
        for (; child && x < limit(); child = child->nextSibling) {
            int c;
            if (f->level == LevelDivision) {
                c = BrigadeColumn;
                firstBranch = false;
            } else {
                c = width(child, x, firstBranch);
            }
            x += c;
            if (x >= limit()) break;
            w += c;
            if (f->level <= LevelArmy) break;
        }
        return w;
    }

    void stems(int x, int y, const Formation* f, int& state, bool resetIndependent) {
        const bool independent = f->isIndependent();
        uint8_t colour = stateColour(state);
        if (independent) {
            colour = f->isSeparated() ? 242 : 250;
            if (!f->isSeparated() && resetIndependent) state = StateNormal;
        }
        if (!independent) v.vline(x, y, 8, colour);
        if (!(f->hasOwnOrders() && !f->isSeparated())) {
            v.vline(x - 1, y, 8, colour);
            v.vline(x + 1, y, 8, colour);
        }
    }

    void decorate(Box box, const Formation* f, int state) {
        if (state == StatePicked || state == StateMoving)
            v.bevel(box.x - 1, box.y - 1, box.w + 2, box.h + 2, LineMoving, LineMoving);
        else if (state == StateCurrent || state == StateBelowCurrent)
            v.bevel(box.x - 1, box.y - 1, box.w + 2, box.h + 2, LineCurrent, LineCurrent);
        const BattleUnit* unit = f->battleUnit.get();
        if (!unit) {
            if (!screen.inCampaign()) greyOut(v, box);
            return;
        }
        if (unit->flags & UnitDestroyed) {
            const int r = box.x + box.w - 1, b = box.y + box.h - 1;
            v.line(Point(box.x, box.y + 1), Point(r - 1, b), 240);
            v.line(Point(box.x + 1, box.y), Point(r, b - 1), 240);
            v.line(Point(r - 1, box.y), Point(box.x, b - 1), 240);
            v.line(Point(r, box.y + 1), Point(box.x + 1, b), 240);
            v.line(Point(box.x, box.y), Point(r, b), 20);
            v.line(Point(r, box.y), Point(box.x, b), 20);
        }
        constexpr int32_t OffField = 491520;
        if (std::abs(unit->position.x) >= OffField || std::abs(unit->position.y) >= OffField) v.stipple(box, 100);
    }

    void node(int c, Formation* f, int state) {
        const Row& row = Rows[f->level];
        const int sideStep = f->side() == 1 ? 1 : 0;
        const int sprite = (f->commander ? row.commanded : row.uncommanded) + sideStep;
        const int8_t pointer = int8_t((f->commander ? row.pointerCommanded : row.pointerUncommanded) + sideStep);
        const Point size = spriteSize(sprite);
        const Box box(c - size.x / 2, row.y + 8, size.x, size.y);
        if (library) library->draw(v, Point(box.x, box.y), sprite);
        panel.addHotSpot(new UnitHotSpot(box, f, pointer));
        if (f->level <= LevelCorps) {
            const char* name = f->name(false);
            if (name && *name) {
                TextStyle style(&v, 5);
                style.colour = 240;
                style.flags = TextTransparent;
                Font* font = getFont(5);
                const int tw = font ? font->textWidth(name) : 0;
                style.setPen(Point(c - tw / 2, row.y + row.iconHeight + 11));
                style.drawText(name);
            }
        }
        decorate(box, f, state);
    }

    void regiment(Formation* r, int x, int y, int state) {
        const Regiment* reg = asRegiment(r);
        const int arm = reg ? std::min<int>(reg->arm(), 3) : 3;
        const int sprite = RegimentSprites[arm];
        const Point size = spriteSize(sprite);
        const Box box(x - size.x / 2, y, size.x, size.y);
        if (library && sprite) library->draw(v, Point(box.x, box.y), sprite);
        panel.addHotSpot(new UnitHotSpot(box, r, RegimentPointers[arm]));
        decorate(box, r, r == screen.current ? StateCurrent : r == screen.pickedUnit ? StatePicked : state);
    }

    int brigade(Formation* b, int s) {
        const int x = panel.cursor;
        int own = s, below = s;
        if (b == screen.pickedUnit) {
            own = StatePicked;
            if (screen.picking() && (screen.pickFlags & PickMovesUnit)) below = StateMoving;
        } else if (b == screen.current) {
            own = StateCurrent;
            below = StateBelowCurrent;
        }
        int i = 0;
        for (Formation* r = b->firstChild; r && i < RegimentsShown; r = r->nextSibling, ++i)
            regiment(r, x, RegimentTop + RegimentPitch * i, below);
        int stemState = s;
        stems(x, Rows[LevelBrigade].y, b, stemState, false);
        if (i > 0) v.vline(x, 161, 18, stateColour(below));
        node(x, b, own);
        advance(BrigadeColumn);
        return x;
    }

    int subtree(Formation* f, int s) {
        const int level = f->level;
        const Row& row = Rows[level];
        const Row& next = Rows[level + 1];
        int stemState = s;
        // Below an independent formation that is not detached the state starts afresh.
        if (level > 0 && f->isIndependent() && !f->isSeparated()) s = StateNormal;
        int own = s, below = s;
        if (f == screen.current) {
            own = StateCurrent;
            below = StateBelowCurrent;
        }
        if (f == screen.pickedUnit) {
            own = StatePicked;
            if (screen.picking() && (screen.pickFlags & PickMovesUnit)) below = StateMoving;
        }
        const uint8_t bar = stateColour(below);
        const int i = panel.firstBranch ? screen.path[level + 1] : 0;
        Formation* child = f->childAt(i);
        const int entry = panel.cursor;
        int left = entry, right = entry, shown = 0;
        if (level <= LevelArmy) {
            if (child) {
                left = right = subtree(child, below);
                shown = 1;
            }
        } else {
            bool firstDrawn = false;
            for (; child && !panel.full; child = child->nextSibling, ++shown) {
                const int c = level == LevelCorps ? subtree(child, below) : brigade(child, below);
                if (level == LevelDivision) panel.firstBranch = 0;
                if (!firstDrawn) left = c;
                firstDrawn = true;
                right = c;
            }
        }
        int c;
        if (level <= LevelCorps) {
            c = panel.w / 2;
            left = std::min(left, c);
            right = std::max(right, c);
            if (shown == 0) left = right = c;
        } else {
            c = (left + right) / 2;
        }
        const int total = childCountOf(f);
        if (screen.inCampaign() && (level <= LevelArmy || i + shown >= total)) {
            const int X = right + next.span / 2 + 17;
            const int Y = next.y + 8;
            v.vline(X, Y - 8, 8, bar);
            const Point size = spriteSize(gamesprite::AddSlot);
            const Box box(X - size.x / 2, Y, size.x, size.y);
            if (library) library->draw(v, Point(box.x, box.y), gamesprite::AddSlot);
            if (box.x + box.w > panel.cursor) {
                panel.cursor = box.x + box.w;
                if (panel.cursor >= limit()) panel.full = 1;
            }
            panel.addHotSpot(new AddSlotHotSpot(box, f));
            if (!shown) left = X;
            right = X;
        }
        if (i + shown < total) {
            v.hline(right, next.y, next.span / 2, bar);
            const Point size = spriteSize(gamesprite::NextUnit);
            const Point at(right + next.span / 2 + 8, next.y - size.y / 2);
            if (library) library->draw(v, at, gamesprite::NextUnit);
            panel.addHotSpot(new ArrowHotSpot(Box(at.x, at.y, 24, 16), level + 1, true));
        }
        if (left != right) v.hline(left, next.y, right - left, bar);
        if (i != 0) {
            v.hline(left - next.span / 2, next.y, next.span / 2, bar);
            const Point size = spriteSize(gamesprite::PreviousUnit);
            const Point at(left - next.span / 2 - 8 - size.x, next.y - size.y / 2);
            if (library) library->draw(v, at, gamesprite::PreviousUnit);
            panel.addHotSpot(new ArrowHotSpot(Box(at.x, at.y, 24, 16), level + 1, false));
        }
        if (row.span != 0) {
            stems(c, row.y, f, stemState, true);
            int yb = row.y + 8 + row.iconHeight;
            if (level <= LevelCorps) {
                v.vline(c, yb, 2, bar);
                yb += 12;
            }
            if (next.y > yb) v.vline(c, yb, next.y - yb, bar);
            node(c, f, own);
        }
        advance(next.advance);
        return c;
    }
};

TreePanel::TreePanel(OrgScreen* screen_, Box rect) : Widget(screen_, rect), screen(screen_) {}

TreePanel::~TreePanel() = default;

void TreePanel::clearHotSpots() {
    hotSpots_.clear();
    retired_.clear();
}

void TreePanel::retireHotSpots() {
    for (auto& spot : hotSpots_) retired_.push_back(std::move(spot));
    hotSpots_.clear();
}

int TreePanel::hotSpotCount() const { return int(hotSpots_.size()); }

HotSpot* TreePanel::hotSpotAt(int i) const {
    return i >= 0 && i < hotSpotCount() ? hotSpots_[size_t(i)].get() : nullptr;
}

HotSpot* TreePanel::hitTest(Point p) const {
    HotSpot* candidate = nullptr;
    int best = 0;
    for (const auto& spot : hotSpots_) {
        const Box& a = spot->area;
        const int nx = std::clamp<int>(p.x, a.x, a.x + a.w - 1);
        const int ny = std::clamp<int>(p.y, a.y, a.y + a.h - 1);
        const int dx = std::abs(p.x - nx), dy = std::abs(p.y - ny);
        const int d = (dx == 0 && dy == 0) ? 0 : std::max(dx, dy) + std::min(dx, dy) / 2;
        if (d == 0) {
            candidate = spot.get();
            best = 0;
        } else if (d < 8 && (!candidate || d < best)) {
            candidate = spot.get();
            best = d;
        }
    }
    return candidate;
}

void TreePanel::draw() {
    Mouse* mouse = graphicsSystem.mouse;
    if (mouse) mouse->setCursor(4);
    clearHotSpots();
    Viewport v = screenViewport();
    if (v.image && screen->backdrop) v.tile(*screen->backdrop);
    full = 0;
    firstBranch = 1;
    cursor = 44;
    if (Formation* side = screen->pathFormation(0)) {
        TreeDrawing drawing{*this, *screen, v};
        bool first = true;
        cursor = int32_t((w - drawing.width(side, 44, first)) / 2);
        drawing.subtree(side, StateNormal);
    }
    if (v.image) invalidate();
    if (mouse) {
        mouse->setCursor(screen->passCursor);
        mouse->flushEvents();
    }
}

void TreePanel::handleEvent(InputEvent* event, Dialog*) {
    if (!event->inside) return;
    HotSpot* spot = hitTest(Point(event->x, event->y));
    if (spot != screen->hovered) {
        screen->hovered = spot;
        if (spot)
            spot->hover(*screen);
        else if (screen->infoLine)
            screen->infoLine->clear();
    }
    if (!event->buttons) return;
    if (screen->picking() && event->buttons == 2) {
        screen->cancelPick();
        screen->dialogFlags |= Dialog::FullRedraw;
        return;
    }
    if (spot) spot->click(*event, *screen);
}

Formation* OrgScreen::pathFormation(int level) const {
    if (!sides) return nullptr;
    Formation* f = chainAt(sides->first, path[0]);
    for (int l = 1; l <= level && f; ++l) f = f->childAt(path[l]);
    return f;
}

void OrgScreen::selectPath(Formation* formation) {
    if (formation && sides) {
        for (Formation* g = formation; g; g = g->parent) {
            if (g->level > LevelBrigade) continue;
            int k = g->level == LevelSide ? chainIndex(sides->first, g) : g->siblingIndex();
            if (k < 0) k = 0;
            path[g->level] = g->level == LevelBrigade ? (k > 10 ? k - 10 : 0) : k;
            if (g == formation)
                for (int l = g->level + 1; l <= LevelBrigade; ++l) path[l] = 0;
        }
    }
    Formation* side = pathFormation(0);
    Formation* army = side ? side->childAt(path[1]) : nullptr;
    Formation* corps = army ? army->childAt(path[2]) : nullptr;
    Formation* division = corps ? corps->childAt(path[3]) : nullptr;
    if (!division) {
        path[4] = 0;
    } else if (division->firstChild && childCountOf(division) <= path[4]) {
        path[4] = 0;
        ++path[3];
    }
    if (!corps) {
        path[3] = path[4] = 0;
    } else if (corps->firstChild && childCountOf(corps) <= path[3]) {
        path[3] = path[4] = 0;
        ++path[2];
    }
    if (!army) {
        path[2] = path[3] = path[4] = 0;
    } else if (army->firstChild && childCountOf(army) <= path[2]) {
        path[2] = path[3] = path[4] = 0;
        ++path[1];
    }
    if (!side) {
        path[1] = path[2] = path[3] = path[4] = 0;
    } else if (side->firstChild && childCountOf(side) <= path[1]) {
        path[1] = path[2] = path[3] = path[4] = 0;
    }
}

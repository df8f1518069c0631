#include "battle/view/battle_scene.h"

#include "battle/ground/terrain.h"
#include "battle/ground/terrain_level.h"

BattleSceneBase::BattleSceneBase(SpriteLibrary& battleSprites, Arena& workArena, SceneryGrid* field,
                                 SceneryGrid* decoration, SceneryGrid* effects, const char* textureLibrary)
    : textures(textureLibrary), skyBand(battleSprites), fieldObjects(field ? *field : ownField_),
      decorationObjects(decoration ? *decoration : ownDecoration_), effectObjects(effects ? *effects : ownEffects_),
      sprites_(battleSprites), arena_(workArena) {
    startView();
}

void BattleSceneBase::startView() {
    camera.init(0, 0, 0, BattleCamera::StartPitch, BattleCamera::ZoomSteps - 1);
    light = BattleLight();
    light.setDirection();
}

BattleSceneBase::~BattleSceneBase() {
    // Grids that outlive the scene keep no entry of its draw list.
    fieldObjects.hideAll();
    decorationObjects.clear();
    effectObjects.hideAll();
}

void BattleSceneBase::buildView(int width, int height) {
    camera.setScreenSize(width, height);
    background.resize(Point(width, height));
    renderTarget = &background;
    createDepthBuffer(arena_, width, height);
}

void BattleSceneBase::rebuild(const Terrain& terrain) {
    camera.frameTerrain(terrain);
    renderTerrainHere(terrain);
}

bool BattleSceneBase::DecorationMade::matches(const Terrain& t, const BattleCamera& c, int m) const {
    const CellWindow& w = c.finestWindow;
    return valid && terrain == &t && m == month && c.zoom == zoom && c.west == west && c.north == north &&
           w.firstColumn == window.firstColumn && w.firstRow == window.firstRow && w.columns == window.columns &&
           w.rows == window.rows && tiles == t.finest().tiles();
}

void BattleSceneBase::rebuildView(const Terrain& terrain) {
    // The field objects keep their views: the refill below moves or drops each.
    effectObjects.hideAll();
    camera.frameTerrain(terrain);
    const bool keepDecoration = decorationMade_.matches(terrain, camera, month);
    if (!keepDecoration) {
        decorationMade_.valid = false;
        decorationObjects.takeAll(decorationPool);
    }
    renderTerrainHere(terrain);
    if (!keepDecoration) {
        decorateView(decorationObjects, terrain, camera, month, &decorationPool);
        decorationMade_ = {true, &terrain, terrain.finest().tiles(), camera.finestWindow, camera.west, camera.north,
                           camera.zoom, month};
    }
    drawList.clear();
    const SceneryContext context = sceneryContext(terrain);
    updateView(fieldObjects, context);
    updateView(decorationObjects, context);
}

void BattleSceneBase::drawFrame(Viewport& target) {
    if (background.image && background.image->pixels && target.image)
        Image::blit(*target.image, *background.image, Point(target.x, target.y), Box(0, 0, background.w, background.h));
    drawList.paintAll(target);
    skyBand.drawFace(target);
}

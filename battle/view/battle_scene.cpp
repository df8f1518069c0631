#include "battle/view/battle_scene.h"

#include "battle/ground/terrain.h"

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

void BattleSceneBase::rebuildView(const Terrain& terrain) {
    decorationObjects.takeAll(decorationPool);
    fieldObjects.hideAll();
    effectObjects.hideAll();
    camera.frameTerrain(terrain);
    renderTerrainHere(terrain);
    decorateView(decorationObjects, terrain, camera, month, &decorationPool);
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

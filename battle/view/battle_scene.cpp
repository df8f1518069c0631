#include "battle/view/battle_scene.h"

#include "battle/ground/terrain.h"

template <class Element>
BasicBattleScene<Element>::BasicBattleScene(SpriteLibrary& battleSprites, Arena& workArena, const char* textureLibrary)
    : BasicBattleScene(battleSprites, workArena, ownField_, ownDecoration_, ownEffects_, textureLibrary) {}

template <class Element>
BasicBattleScene<Element>::BasicBattleScene(SpriteLibrary& battleSprites, Arena& workArena, SceneryGrid& field,
                                            SceneryGrid& decoration, SceneryGrid& effects, const char* textureLibrary)
    : textures(textureLibrary), skyBand(battleSprites), fieldObjects(field), decorationObjects(decoration),
      effectObjects(effects), sprites_(battleSprites), arena_(workArena) {
    camera.init(0, 0, 0, BattleCamera::StartPitch, BattleCamera::ZoomSteps - 1);
    light.a = 0x1555;
    light.b = 0;
    light.ambient = 0x800;
    light.contrast = 0x2000;
    light.setDirection();
}

template <class Element>
BasicBattleScene<Element>::~BasicBattleScene() {
    // Grids that outlive the scene keep no entry of its draw list.
    fieldObjects.hideAll();
    decorationObjects.clear();
    effectObjects.hideAll();
    depthBuffer.release();
}

template <class Element>
void BasicBattleScene<Element>::buildView(int width, int height) {
    camera.setScreenSize(width, height);
    background.resize(Point(width, height));
    renderTarget = &background;
    depthBuffer.create(arena_, width, height);
}

template <class Element>
void BasicBattleScene<Element>::rebuild(const Terrain& terrain) {
    camera.frameTerrain(terrain);
    renderTerrain(*this, terrain);
}

template <class Element>
void BasicBattleScene<Element>::rebuildView(const Terrain& terrain) {
    decorationObjects.takeAll(decorationPool);
    fieldObjects.hideAll();
    effectObjects.hideAll();
    camera.frameTerrain(terrain);
    renderTerrain(*this, terrain);
    decorateView(decorationObjects, terrain, camera, month, &decorationPool);
    drawList.clear();
    const SceneryContext context = sceneryContext(terrain);
    updateView(fieldObjects, context);
    updateView(decorationObjects, context);
}

template <class Element>
void BasicBattleScene<Element>::drawFrame(Viewport& target) {
    if (background.image && background.image->pixels && target.image)
        Image::blit(*target.image, *background.image, Point(target.x, target.y), Box(0, 0, background.w, background.h));
    drawList.paintAll(target);
    skyBand.drawFace(target);
}

template class BasicBattleScene<uint16_t>;
template class BasicBattleScene<uint8_t>;

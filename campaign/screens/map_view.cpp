#include "campaign/screens/map_view.h"

#include <algorithm>

#include "campaign/files/map_bitmap.h"
#include "campaign/game/campaign_game.h"
#include "campaign/places/map_item.h"
#include "campaign/screens/map_controller.h"
#include "campaign/screens/map_labels.h"
#include "framework/media/lbm.h"
#include "framework/toolkit/dialog.h"
#include "framework/toolkit/scroll_bar.h"

namespace {

int16_t pixelOf(int32_t at, int32_t origin, int32_t scale) {
    const int64_t pixel = (int64_t(at) - origin) / scale;
    return int16_t(std::clamp<int64_t>(pixel, INT16_MIN, INT16_MAX));
}

constexpr int ScrollBarWidth = 16;
constexpr int ScrollBarHeight = 19;

// The scroll bars of the detail view; a step is 120 map units.
class MapVerticalBar : public VerticalScrollBar {
public:
    MapVerticalBar(MapView* view, Box rect) : VerticalScrollBar(view, rect), view_(view) {}
    void scrollBy(int32_t n) override { view_->scrollBy(0, -n); }
    void thumbRange(int32_t& start, int32_t& end, int32_t track) override {
        start = int32_t(int64_t(track) * view_->origin.y / MapHeight);
        end = start + track * view_->pane.y / (MapHeight / MapUnit);
    }

private:
    MapView* view_;
};

class MapHorizontalBar : public HorizontalScrollBar {
public:
    MapHorizontalBar(MapView* view, Box rect) : HorizontalScrollBar(view, rect), view_(view) {}
    void scrollBy(int32_t n) override { view_->scrollBy(n, 0); }
    void thumbRange(int32_t& start, int32_t& end, int32_t track) override {
        start = int32_t(int64_t(track) * view_->origin.x / MapWidth);
        end = start + track * view_->pane.x / (MapWidth / MapUnit);
    }

private:
    MapView* view_;
};

} // namespace

MapView::MapView(uint8_t mode, MapPoint origin, Point pane)
    : WidgetGroup(nullptr, MapViewBox), mode(mode), origin(origin), pane(pane) {}

MapView::MapView(Widget* parent, MapController* controller, uint8_t mode, const MapPoint& centre)
    : WidgetGroup(parent, MapViewBox), mode(mode), controller(controller) {
    if (currentCampaign && currentCampaign->world) world = currentCampaign->world.get();
    setMode(mode, centre);
}

MapView::~MapView() {
    for (Widget** array : retired_) destroyArray(array);
    if (currentCampaign && currentCampaign->mapView == this) currentCampaign->mapView = nullptr;
}

Point MapView::mapToScreen(const MapPoint& at) const {
    const int32_t scale = mode == MapWholeView ? WholeMapScale : MapUnit;
    return Point(pixelOf(at.x, origin.x, scale), pixelOf(at.y, origin.y, scale));
}

Point MapView::toScreen(const MapItem& item) const { return mapToScreen(item.position); }

MapPoint MapView::screenToMap(Point p) const {
    const int32_t scale = mode == MapWholeView ? WholeMapScale : MapUnit;
    return MapPoint{int32_t(p.x * scale + origin.x), int32_t(p.y * scale + origin.y)};
}

void MapView::addItem(MapItem* item) {
    const int8_t layer = item->mapLayer(this);
    if (layer == MapLayerHidden) return;
    const Point screen = toScreen(*item);
    if (!item->alwaysConsidered() && !insidePane(screen)) return;
    (staticPass ? staticItems : dynamicItems).add(item, screen, layer);
}

void MapView::drawItems(Viewport& viewport) { (staticPass ? staticItems : dynamicItems).draw(this, viewport); }

void MapView::requestRedraw() {
    redrawRequested = 1;
    if (paneWidget) paneWidget->markForRedraw();
}

void MapView::clampCentre(const MapPoint& wished) {
    const int32_t w = windowWidth(), h = windowHeight();
    origin.x = std::clamp<int32_t>(wished.x - w / 2, 0, MapWidth - w);
    origin.y = std::clamp<int32_t>(wished.y - h / 2, 0, MapHeight - h);
    centre = MapPoint{origin.x + w / 2, origin.y + h / 2};
}

void MapView::setMode(uint8_t newMode, const MapPoint& wished) {
    mode = newMode == MapDetailView ? MapDetailView : MapWholeView;
    pane = mode == MapWholeView ? WholePaneSize : DetailPaneSize;
    clampCentre(wished);
    rebuildChildren();
    backing.resize(pane);
    loadBackground();
    runStaticPass();
}

void MapView::toggleMode(const MapItem* focus) {
    if (mode == MapDetailView)
        setMode(MapWholeView, centre);
    else
        setMode(MapDetailView, focus ? focus->position : centre);
    markForRedraw();
}

void MapView::scrollBy(int dx, int dy) {
    const MapPoint before = origin;
    clampCentre(MapPoint{centre.x + dx * MapScrollStep, centre.y + dy * MapScrollStep});
    if (origin.x == before.x && origin.y == before.y) return;
    loadBackground();
    runStaticPass();
    // The bars' thumbs follow the view.
    for (int i = 0; children && children[i]; ++i)
        if (children[i] != paneWidget) children[i]->markForRedraw();
}

void MapView::rebuildChildren() {
    const bool detail = mode == MapDetailView;
    if (dispatchDepth_ > 0) {
        retired_.push_back(children);
        children = nullptr;
    }
    allocateChildren(detail ? 3 : 1);
    paneWidget = new MapPane(this, Box(0, 0, int16_t(pane.x), int16_t(pane.y)));
    children[0] = paneWidget;
    if (detail) {
        children[1] = new MapHorizontalBar(this, Box(0, int16_t(pane.y), int16_t(pane.x), ScrollBarHeight));
        children[2] = new MapVerticalBar(this, Box(int16_t(pane.x), 0, ScrollBarWidth, int16_t(pane.y)));
    }
}

void MapView::loadBackground() {
    ++backgroundLoads;
    if (!backing.image || backing.image->empty()) return;
    backing.clear(0);
    if (mode == MapWholeView) {
        Image picture;
        loadLbm(WholeMapPicture, &picture, nullptr, nullptr);
        Image::blit(*backing.image, picture, Point(0, 0), Box(0, 0, 0, 0));
    } else {
        if (!bitmap_) bitmap_ = std::make_unique<RawBitmap>(MapBitmapFile);
        bitmap_->readWindow(*backing.image, Point(int16_t(origin.x / MapUnit), int16_t(origin.y / MapUnit)));
    }
}

void MapView::runStaticPass() {
    ++itemCollections;
    staticItems.clear();
    staticPass = 1;
    if (currentCampaign) currentCampaign->fillMapView(*this);
    map_labels::planWholeMapNames(*this);
    staticItems.draw(this, backing);
    staticPass = 0;
    requestRedraw();
}

void MapView::drawPane(Viewport& target) {
    ++paneDraws;
    if (target.image && backing.image && !backing.image->empty())
        Image::blit(*target.image, *backing.image, Point(int16_t(target.x), int16_t(target.y)),
                    Box(0, 0, int16_t(std::min<int>(target.w, pane.x)), int16_t(std::min<int>(target.h, pane.y))));
    ++itemCollections;
    dynamicItems.clear();
    staticPass = 0;
    if (currentCampaign) currentCampaign->fillMapView(*this);
    dynamicItems.draw(this, target);
    redrawRequested = 0;
}

void MapView::refresh() {
    for (Widget** array : retired_) destroyArray(array);
    retired_.clear();
    if (redrawRequested && paneWidget) paneWidget->markForRedraw();
    WidgetGroup::refresh();
}

void CampaignGame::fillMapView(MapView& view) {
    forEachMapItem(!view.staticPass, [&view](MapItem* item) { view.addItem(item); });
}

void CampaignGame::redrawMapView() {
    if (mapView) mapView->requestRedraw();
}

void MapPane::handleEvent(InputEvent* event, Dialog* dialog) {
    if (!event->inside || !view->controller) return;
    const MapPoint at = view->screenToMap(Point(event->x, event->y));
    view->controller->handleEvent(view, event, dialog, at);
}

void MapPane::draw() {
    Viewport target = screenViewport();
    view->drawPane(target);
    invalidate();
}

// The strategic map window of the two campaign screens: the whole 2400 x 1700 map at one fifth
// from "art\maps\bigmap", or a window of it at full size read from "art\maps\mapzoom.bm" with
// scroll bars. The map items are drawn over it in layers: those that do not move (states,
// water nodes, places, order markers) once into a backing image at every change of scale or
// scroll, the formations at every redraw of the pane over a copy of it. The view turns map
// positions into pane pixels and back and hands clicks on the map to the screen's controller.
#pragma once
#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>

#include "campaign/map_point.h"
#include "campaign/rules/campaign_rules.h"
#include "campaign/screens/map_layers.h"
#include "framework/graphics/rect.h"
#include "framework/graphics/viewport.h"
#include "framework/toolkit/widget.h"

class CampaignWorld;
class Facility;
class MapController;
class MapItem;
class MapPane;

// MapView::mode
constexpr uint8_t MapWholeView = 0;   // the whole map at one fifth
constexpr uint8_t MapDetailView = 1;  // a window of the map at full scale

constexpr int32_t WholeMapScale = 5 * MapUnit;  // map units per pixel of the whole-map view
constexpr int32_t MapScrollStep = 120 * MapUnit;

constexpr const char* WholeMapPicture = "art\\maps\\bigmap";
const Box MapViewBox{0, 22, 518, 350};
const Point WholePaneSize{486, 350};
const Point DetailPaneSize{486, 331};

class RawBitmap;

class MapView : public WidgetGroup {
public:
    // A view of the items alone, with neither picture nor widgets: the items' own tests draw
    // through it.
    MapView(uint8_t mode, MapPoint origin, Point pane);
    // The screens' view: the group at (0, 22) with its pane, the background of the mode
    // around the centre and the items that do not move drawn into it. A null controller: the
    // clicks on the map go nowhere (the movement screen).
    MapView(Widget* parent, MapController* controller, uint8_t mode, const MapPoint& centre);
    ~MapView() override;
    MapView(const MapView&) = delete;
    MapView& operator=(const MapView&) = delete;

    // The pane pixel of a map position, truncating toward zero; held within 16 bits.
    Point mapToScreen(const MapPoint& at) const;
    Point toScreen(const MapItem& item) const;
    // The map position of a pane pixel.
    MapPoint screenToMap(Point p) const;
    bool insidePane(Point p) const { return p.x >= 0 && p.y >= 0 && p.x < pane.x && p.y < pane.y; }

    // Collects the item for this pass at its layer, unless its layer is 0 or it lies off the
    // pane without being marked to be considered always.
    void addItem(MapItem* item);
    // Draws what this pass collected.
    void drawItems(Viewport& viewport);
    // The pane is to be drawn again at its next refresh.
    void requestRedraw();

    // The scale and the centre: background, children and the items that do not move anew.
    void setMode(uint8_t mode, const MapPoint& centre);
    // The detail view switches to the whole map around its centre; the whole map to the
    // detail view around the item (its own centre without one).
    void toggleMode(const MapItem* focus);
    // Origin and centre for a centre wished for, held on the map.
    void clampCentre(const MapPoint& wished);
    // Moves the centre by steps of 120 map units (dy positive: down) and draws the background
    // anew when the view moved.
    void scrollBy(int dx, int dy);
    // The background of the view's window, then the items that do not move into it.
    void loadBackground();
    void runStaticPass();
    // The pane's picture: the backing image with the moving items over it.
    void drawPane(Viewport& target);

    void refresh() override;
    bool drawPending() const override { return redrawRequested || WidgetGroup::drawPending(); }

    uint8_t mode;
    const CampaignWorld* world = nullptr;  // whose places and routes the items refer to
    uint8_t staticPass = 0;  // 1 while the cached background is collected and drawn
    MapPoint origin;         // the map position of the pane's top-left pixel
    MapPoint centre;
    Point pane;              // the pane's size in pixels
    MapLayerList staticItems;
    MapLayerList dynamicItems;
    // The cities the whole map leaves unnamed, so that no name prints over another
    // (map_labels.h); chosen at each static pass.
    std::unordered_set<const Facility*> unnamedCities;
    uint8_t redrawRequested = 0;
    uint8_t waterDisplay = 0;  // 1 while the player picks a water destination: every node shows
    MapController* controller = nullptr;
    OwnedViewport backing;     // the background with the items that do not move
    MapPane* paneWidget = nullptr;
    // How often the background was read and the pane drawn: what a redraw costs.
    uint32_t backgroundLoads = 0;
    uint32_t paneDraws = 0;
    // Counts every collection of staticItems or dynamicItems: while it stands, the lists hold
    // the same items at the same points.
    uint32_t itemCollections = 0;

private:
    // The full-size map's bitmap, opened at its first read and kept for every scroll after.
    std::unique_ptr<RawBitmap> bitmap_;
    void rebuildChildren();
    // Children replaced while an event was handed to them; deleted at the next refresh.
    std::vector<Widget**> retired_;
    int32_t windowWidth() const { return mode == MapWholeView ? MapWidth : DetailPaneSize.x * MapUnit; }
    int32_t windowHeight() const { return mode == MapWholeView ? MapHeight : DetailPaneSize.y * MapUnit; }
};

// The pane: the map picture; a press on it goes to the controller as a map position.
class MapPane : public Widget {
public:
    MapPane(MapView* view, Box rect) : Widget(view, rect), view(view) {}
    void handleEvent(InputEvent* event, Dialog* dialog) override;
    void draw() override;

    MapView* view;
};

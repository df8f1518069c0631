// The places of the strategic map. A Facility has an owner, a fortification level, a rail
// station with its trains, a landing and the flags of what has been built there; a City is a
// Facility that also holds stores and produces them every day. The world owns its places in
// its place table and everything else names a place by its id there; a place does not own the
// formations that garrison or besiege it. This file also holds the rules by which formations
// attach to places and leave them.
#pragma once
#include <cstdint>
#include <string>

#include "campaign/rules/stores_vector.h"
#include "campaign/places/map_item.h"

class City;
class Formation;
template <class T>
class IdArray;
class UsState;

// Formation::attachment
enum Attachment : uint8_t {
    AttachedNone = 0,
    AttachedGarrison = 1,
    AttachedBesieging = 2,
    AttachedHalted = 3,
};

// Facility::typeFlags
constexpr uint16_t PlaceDepot = 0x0001;          // a training camp; it supplies brigades nearby
constexpr uint16_t PlaceWorkshops = 0x0002;      // the two production improvements
constexpr uint16_t PlaceFactory = 0x0004;
constexpr uint16_t PlaceHospital = 0x0008;
constexpr uint16_t PlaceArsenal = 0x0010;
constexpr uint16_t PlaceShipyard = 0x0020;       // a port city that may build ships
constexpr uint16_t PlacePort = 0x0040;           // a water node lists it and it has a landing
constexpr uint16_t PlaceCity = 0x0080;           // the object is a City
constexpr uint16_t PlaceSpecialPicture = 0x0200; // its panel shows the special picture
constexpr uint16_t PlaceEngineers = 0x0400;

// Facility::ownerByte: the owner side, the fortification level and the computer opponent's
// scratch marks, which never change the other two.
constexpr uint8_t OwnerSideMask = 0x03;
constexpr uint8_t FortificationMask = 0x1C;
constexpr uint8_t FortificationShift = 2;
constexpr uint8_t MaxFortification = 7;
constexpr uint8_t OwnerScratchMask = 0xE0;

constexpr uint16_t NoPlaceId = 0xFFFF;   // supplier, water node, first rail link
constexpr uint8_t NoStateId = 255;
constexpr uint8_t NoReserve = 255;

// A place's worth in victory points is its objective value times this.
constexpr int32_t VictoryPointsPerObjective = 16;

// The colours of the sides on the campaign screens.
constexpr uint8_t Side1Colour = 58;
constexpr uint8_t Side2Colour = 22;
constexpr uint8_t NoSideColour = 38;
uint8_t sideColour(uint8_t owner);

// The victory points of both sides as the campaign keeps them; the USA total also holds what
// places owned by nobody are worth.
struct VictoryPoints {
    int32_t csa = 0;
    int32_t usa = 0;
};

class Facility : public MapItem {
public:
    // Kind place, no name, no supplier, no state, no owner, no links, reserve 255.
    Facility() : MapItem(MapItemPlace) {}
    // The formations that hold or besiege the place lose their link to it.
    ~Facility() override;

    // --- slots after those of MapItem ---------------------------------------------------
    // Only in the detail view: a small square in the owner's colour, its name in the
    // background pass or when selected.
    void draw(MapView* view, Viewport& viewport, Point screen) override;
    // Its name, pictures, what is built and can be built there, and its stores.
    void drawInfoPanel(Viewport& viewport) override;
    // Unnamed places are not drawn; selected ones are on top in the overlay pass; the others
    // in the detail view only, at layer 8.
    int8_t mapLayer(MapView* view) override;
    // The day's production; nothing for a plain facility. Places are the world's place table.
    virtual void dailyUpdate(const IdArray<Facility>& places) {}
    // The place's stores; null for a plain facility.
    virtual StoresVector* stores() { return nullptr; }
    // The place that supplies this one: null without a supplier id and while the two places
    // are held by opposite sides (a place owned by nobody never blocks). The id is checked
    // against the world's place table.
    virtual Facility* supplier(const IdArray<Facility>& places) const;
    virtual City* asCity() { return nullptr; }

    // --- look-ups and changes -------------------------------------------------------------
    // The supplier's stores, or null.
    StoresVector* supplierStores(const IdArray<Facility>& places) const;
    // The name, or the text for an unnamed place.
    const char* name() const;
    bool hasName() const { return !placeName.empty(); }
    // The reserve byte while attrition (realism setting 1) is on, else 255.
    uint8_t reserveByte() const;
    // The number of the next regiment raised here: 1 without a state, else the counter of its
    // state in the world's state table, which moves on (an 8-bit count).
    uint8_t takeRegimentNumber(IdArray<UsState>& states);
    // The place passes to the side, and its worth in victory points with it: side 2 takes them
    // from side 1, any other side the reverse (also from nobody). Nothing when the side owns
    // it already or is no side the owner bits can hold.
    void changeOwner(uint8_t side, VictoryPoints& points);

    uint8_t owner() const { return ownerByte & OwnerSideMask; }
    void setOwner(uint8_t side) { ownerByte = uint8_t((ownerByte & ~OwnerSideMask) | (side & OwnerSideMask)); }
    uint8_t fortification() const { return uint8_t((ownerByte & FortificationMask) >> FortificationShift); }
    // Levels above 7 are held at 7.
    void setFortification(uint8_t level);
    bool isCity() const { return typeFlags & PlaceCity; }

    uint16_t supplierId = NoPlaceId;
    std::string placeName;            // empty: an unnamed place
    uint16_t typeFlags = 0;
    uint8_t stateId = NoStateId;
    uint8_t ownerByte = 0;
    uint8_t reserve = NoReserve;
    Formation* garrison = nullptr;    // not owned
    Formation* besieger = nullptr;    // not owned
    uint8_t railStation = 0;          // 0: no station; else the number its panel shows
    uint8_t trainsAvailable = 0;
    uint8_t railLinkCount = 0;
    uint16_t firstRailLink = NoPlaceId;
    uint8_t landing = 0;              // not 0: troops embark and land here
    uint8_t landingExtra = 0;         // kept with the place; nothing reads it
    uint8_t productionBonus = 0;
    uint16_t waterNode = NoPlaceId;   // the water node it is a port of
    uint8_t objectiveValue = 0;
};

// City::production
constexpr uint8_t ProductionKindMask = 0x03;
constexpr uint8_t ProductionLevelShift = 2;
constexpr uint8_t MaxProductionLevel = 63;
// Production is scaled by n / 64 with n at most this.
constexpr int32_t ProductionScaleDivisor = 64;
constexpr int32_t MaxProductionScale = 128;

class City : public Facility {
public:
    // Empty stores, production 0, and the city flag.
    City();

    // A square in the owner's colour, larger in the detail view, and the name.
    void draw(MapView* view, Viewport& viewport, Point screen) override;
    // On top when selected in the overlay pass, else layer 7.
    int8_t mapLayer(MapView* view) override;
    // The production of its kind and level, raised at a port by the production bonus; the
    // supplier takes its share, and the rest goes into the city's own stores.
    void dailyUpdate(const IdArray<Facility>& places) override;
    StoresVector* stores() override { return &cityStores; }
    City* asCity() override { return this; }

    uint8_t productionKind() const { return production & ProductionKindMask; }
    uint8_t productionLevel() const { return production >> ProductionLevelShift; }

    StoresVector cityStores;
    uint8_t production = 0;
};

// The day's production of every place of the table, in id order.
void updateAllFacilities(const IdArray<Facility>& places);
// The place nearest to the point at an octagonal distance below the limit (the lowest id among
// equals), or null.
Facility* nearestFacility(const IdArray<Facility>& places, const MapPoint& point, int32_t limit);

// --- attachment ------------------------------------------------------------------------------
// The low-level change of a formation's attachment: the garrison slot it held is given up (only
// when it names the formation), the place and mode are stored, the city mark is cleared when
// release is set and set otherwise, and a given place becomes the point of the formation's
// orders and way point (and in mode 1 its position). Nothing when place and mode are unchanged.
void setAttachment(Formation* formation, Facility* place, uint8_t mode, bool release);

// Attaches the formation's independent group to a place in a mode; mode 0 detaches it from the
// place it holds. A regiment is never attached. The group first gives up the slot its old
// attachment held (only a slot that names it). Capturing an enemy place (points, stations,
// stores, owner) is the contact rules' occupyPlace, which ends here.
void attachToPlace(Facility* place, Formation* unit, uint8_t mode);

// A formation about to be deleted gives up every slot of its place that names it and its place
// link, so no place keeps a pointer to it.
void forgetPlace(Formation* formation);

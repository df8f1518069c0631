// Contact and capture: at the end of every hour of movement each brigade free to act is tested
// against the enemy's brigades and against the places of the map. Touching an enemy brigade
// makes an encounter or halts both; touching an own place makes the group its garrison;
// touching an enemy place leads to a siege, an assault decided on the spot, an encounter with
// its garrison or its capture. A captured place carries its victory points to the new owner.
#pragma once
#include <cstdint>
#include <vector>

#include "campaign/game_time.h"
#include "campaign/map_point.h"

class CampaignWar;
class CampaignWorld;
class Facility;
class Formation;
class MapItem;
class SideRoot;

// What a brigade can touch or spot: every side's brigades in tree order and the named places
// in id order, filed by squares as wide as the spotting radius, so that a brigade looks only
// at the nine squares round it. Contact reaches no further than spotting, and an octagonal
// distance below the radius never spans more than one square. Made when a contact pass
// starts: the brigades' positions and the tree must not change while it is used, as they do
// not during the enemy contact pass (places never move).
class ContactScope {
public:
    ContactScope() = default;
    // The whole world, or (only) the brigades of one side's tree and no place.
    explicit ContactScope(const CampaignWorld& world, const SideRoot* only = nullptr) { refile(world, only); }

    // Files the world as it stands now, keeping the storage of the last filing: an hour's
    // scope kept for the next allocates nothing.
    void refile(const CampaignWorld& world, const SideRoot* only = nullptr);

    // Every brigade of the side's tree in tree order, as filed.
    const std::vector<Formation*>& brigadesOf(const SideRoot* root) const;

    // The brigades of the side's tree near the point, in tree order; valid until the next call.
    const std::vector<Formation*>& brigadesNear(const SideRoot* root, const MapPoint& point) const;
    // Where each of the last brigadesNear answer stood when filed, in the same order.
    const std::vector<MapPoint>& brigadesNearAt() const { return nearBrigadesAt_; }
    // The named places near the point, in id order; valid until the next call.
    const std::vector<Facility*>& placesNear(const MapPoint& point) const;

    // An item in its square, with its place in tree or id order.
    template <class Item>
    struct Filed {
        int64_t cell;
        uint32_t order;
        Item* item;
        MapPoint at;
    };

private:
    struct SideFiling {
        const SideRoot* root = nullptr;
        std::vector<Formation*> inTreeOrder;
        std::vector<Filed<Formation>> filed;
        std::vector<Filed<Formation>> spare;  // the filing's working storage, kept
    };
    std::vector<SideFiling> brigades_;
    std::vector<Filed<Facility>> places_;
    std::vector<Filed<Facility>> sparePlaces_;
    std::vector<uint32_t> counts_;
    // What the last look-up found: kept so that a pass over every brigade allocates nothing.
    mutable std::vector<uint32_t> found_;
    mutable std::vector<Formation*> nearBrigades_;
    mutable std::vector<MapPoint> nearBrigadesAt_;
    mutable std::vector<Facility*> nearPlaces_;
    // The squares those answers were for.
    mutable bool brigadesKnown_ = false, placesKnown_ = false;
    mutable const SideRoot* brigadesRoot_ = nullptr;
    mutable int64_t brigadesCell_ = 0, placesCell_ = 0;
};

// The brigade (on the road, its group under an order to go somewhere) meets the first enemy
// brigade it touches: an encounter when either side is on the attack, else both halt engaged
// and its group holds. Enemy brigades within spotting range are marked spotted. The war
// (null for a world on its own) keeps the points, hears the reports and tells its opponent.
void unitContact(CampaignWorld& world, CampaignWar* war, Formation* brigade, const GameTime& now, const ContactScope& scope);
void unitContact(CampaignWorld& world, CampaignWar* war, Formation* brigade, const GameTime& now);
// The brigade (on the road) touches the nearest named place it stands on or heads for within
// contact range, and its group enters, captures, besieges, assaults or meets the garrison of
// it by the orders of both. Places of the enemy near it mark its group spotted.
void cityContact(CampaignWorld& world, CampaignWar* war, Formation* brigade, const GameTime& now, const ContactScope& scope);
void cityContact(CampaignWorld& world, CampaignWar* war, Formation* brigade, const GameTime& now);

// The formation's group becomes the garrison of the place; a place of the enemy's or of
// nobody's is captured first (its garrison of another side detached, the owner changed with
// the victory points of the war, when one is given). A regiment is never attached.
void occupyPlace(CampaignWorld& world, CampaignWar* war, Facility* place, Formation* unit);

// The formation is ordered (type 6, on the road, with its dependants) to a point at the
// distance from its position, on the bearing of the item (a random bearing from the first
// game generator when it stands on the item), sine for x and cosine for y.
void sendAway(Formation* formation, const MapItem& item, int32_t distance);

// The difference of two 16-bit angles folded to 0 to 0x8000.
uint16_t headingGap(int32_t a, int32_t b);

// Long wars in the built theatre against the computer, played without screens, with a player
// who keeps changing plans: every night each of its units aboard a train is given a journey by
// water, and a few formations at rest are sent by rail across the map. Many seeds, both sides
// and every realism level; no war may end in an error. CI plays a few short wars;
// MRK_LONG_WARS=1 plays sixty of 400 days.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

#include "campaign/transport/transport_places.h"
#include "tests/campaign/theatre/computer_war.h"

namespace {

// The player's orders of a night, from a generator of the test's own (the game's generators
// stay the war's).
class BusyPlayer {
public:
    explicit BusyPlayer(uint32_t seed) : random_(seed) {}

    void orderNight(CampaignWorld& world, uint8_t side) {
        std::vector<uint16_t> landings, stations;
        for (uint16_t id = 0; id < world.places.count(); ++id) {
            const Facility* p = world.places.at(id);
            if (!p) continue;
            if (p->landing && p->waterNode != NoPlaceId) landings.push_back(id);
            if (p->railStation && p->owner() == side) stations.push_back(id);
        }
        if (landings.size() >= 2)
            for (const auto& train : world.railNetwork.trains) {
                if (train->side != side) continue;
                for (Formation* u : train->units) {
                    const uint16_t from = landings[below(landings.size())];
                    uint16_t to = landings[below(landings.size())];
                    if (to == from) to = landings[(from == landings[0]) ? 1 : 0];
                    give(u, TransportWater, from, to, world);
                    ++waterOrdersAboard;
                }
            }
        if (stations.size() < 2) return;
        std::vector<Formation*> resting;
        if (const SideRoot* root = world.sides.find(side))
            for (Formation* a = root->firstChild; a; a = a->nextSibling) {
                resting.push_back(a);
                for (Formation* c = a->firstChild; c; c = c->nextSibling) resting.push_back(c);
            }
        for (int n = 0; n < 3 && !resting.empty(); ++n) {
            Formation* f = resting[below(resting.size())];
            if (f->movementState > MovementAtRest) continue;
            const uint16_t from = nearestRailStation(world, *f, side);
            const uint16_t to = stations[below(stations.size())];
            if (from != NoPlaceId && from != to) give(f, TransportRail, from, to, world);
        }
    }

    int waterOrdersAboard = 0;

private:
    uint32_t below(size_t n) { return uint32_t(random_() % n); }

    static void give(Formation* f, uint8_t transport, uint16_t from, uint16_t to, const CampaignWorld& world) {
        OrderRecord order;
        order.set(OrderMarch, transport, world.places.at(to)->position);
        order.originPlace = int16_t(from);
        order.destinationPlace = int16_t(to);
        f->giveOrder(order);
    }

    std::mt19937 random_;
};

class LongWarSoak : public theatre_data::ComputerWar {};

TEST_F(LongWarSoak, WarsWithJourneysByWaterOrderedAboardTrainsEndWithoutAnError) {
    const bool full = longWars();
    const int days = full ? 400 : 25;
    const std::vector<uint32_t> seeds = full ? std::vector<uint32_t>{1861, 1862, 1863, 1864, 1865, 1866}
                                             : std::vector<uint32_t>{1861};
    const std::vector<uint8_t> levels = full ? std::vector<uint8_t>{0, 1, 2, 3, 4} : std::vector<uint8_t>{0, 4};
    int aboard = 0, wars = 0, daysPlayed = 0;
    for (const uint8_t level : levels)
        for (const uint8_t player : {uint8_t(1), uint8_t(2)})
            for (const uint32_t seed : seeds) {
                SCOPED_TRACE(testing::Message() << "level " << int(level) << " player " << int(player) << " seed "
                                                << seed);
                for (auto& setting : options_.options.realism) setting.set(level);
                CampaignGame& game = start(player, seed);
                BusyPlayer busy(seed);
                for (int day = 0; day < days; ++day) {
                    busy.orderNight(*game.world, player);
                    try {
                        playDay(game);
                    } catch (const Error& e) {
                        FAIL() << "day " << day << ": " << (e.message() ? e.message() : "(no message)");
                    }
                    ++daysPlayed;
                    if (game.endOfWar()) break;
                }
                ++wars;
                aboard += busy.waterOrdersAboard;
                makeCurrentCampaign(nullptr);
            }
    std::printf("soak: %d wars, %d days, %d journeys by water ordered aboard trains\n", wars, daysPlayed, aboard);
    // The wars met the case they are played for.
    EXPECT_GT(aboard, 0);
}

} // namespace

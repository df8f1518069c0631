// Arbitrary orders-screen messages applied to a campaign on the small scenario as the orders
// screen applies them: unit orders (15), fleet orders (16), builds (17) and the peer's night
// clock (19), as either player's, with hours of the day's movement between them. Nothing a
// message carries may take the night's clock beyond its 07:00 or make the movement fail.
// Each op is a byte followed by its payload (as long as its type's, zeros past the input):
//   bits 0-1  0: UnitOrder, 1: ShipOrder, 2: CityBuild, 3: CampaignClock
//   bit 2     from the peer
//   bit 3     an hour of the day's movement after it
// The first byte is this machine's side (bit 0: side 2).
#include <cstdint>
#include <memory>

#include "campaign/game/campaign_game.h"
#include "campaign/movement/hourly_movement.h"
#include "campaign/screens/orders_screen.h"
#include "framework/core/error.h"
#include "shell/link/link_payloads.h"
#include "tests/campaign/world/scenario_fixture.h"
#include "tests/campaign/world/world_fixture.h"
#include "tests/fuzz/fuzz_input_dir.h"

namespace {

constexpr uint8_t Types[4] = {UnitOrder, ShipOrder, CityBuild, CampaignClock};
constexpr uint16_t Lengths[4] = {UnitOrderSize, ShipOrderSize, CityBuildSize, CampaignClockSize};
constexpr uint16_t NightDay = 100;

// The reports of the day's movement (a town taken, say) are read by nobody.
class QuietReports : public CampaignReportSink {
public:
    void showReport(const char*, const char*) override {}
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    enterFuzzDirectory();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static world_test::WorldOptions options;
    size_t i = 0;
    auto byte = [&] { return i < size ? data[i++] : uint8_t(0); };
    options.options.ownSide = byte() & 1 ? 2 : 1;

    CampaignGame game;
    game.world = std::make_unique<CampaignWorld>();
    world_test::buildSmallScenario(*game.world, true);
    game.world->linkPortsToWaterNodes();
    game.clock.day = NightDay;
    game.clock.timeOfDay = EveningTime;
    const GameTime nightEnd(NightDay + 1, MorningTime);
    GameTime day(NightDay + 1, MorningTime);
    QuietReports reports;
    game.reportSink = &reports;
    currentCampaign = &game;

    while (i < size) {
        const uint8_t op = byte();
        const int kind = op & 3;
        LinkMessage m;
        m.type = Types[kind];
        m.length = Lengths[kind];
        m.fromPeer = (op & 4) ? 1 : 0;
        for (uint16_t k = 0; k < m.length; ++k) m.payload[k] = byte();
        applyOrdersMessage(game, m);
        // The peer's clock is followed through this night only.
        if (game.clock.isAfter(nightEnd) || game.clock.day < NightDay) __builtin_trap();
        worldHash(*game.world);
        if ((op & 8) && day.timeOfDay < EveningTime) {
            try {
                moveOneHour(*game.world, nullptr, day, CentisecondsPerHour);
            } catch (const Error&) {
                __builtin_trap();
            }
            day.add(CentisecondsPerHour);
        }
    }
    game.world->encounters.clear();
    game.reportSink = nullptr;
    currentCampaign = nullptr;
    return 0;
}

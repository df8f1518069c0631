// Saved campaigns: a save loads back to the same world, clock and points; the GAME chunk sets
// the options; damaged and foreign files end in the message box, not in a crash; a battle's
// save says that the battle is not available yet.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "campaign/entries/saved_games.h"
#include "campaign/files/campaign_files.h"
#include "campaign/screens/orders_screen.h"
#include "framework/core/idle_task.h"
#include "framework/core/tick_timer.h"
#include "framework/files/chunk_file.h"
#include "tests/campaign/screens/screens_fixture.h"
#include "tests/framework/error_of.h"
#include "tests/support/file_size_limit.h"

namespace {

using namespace screens_test;

class SavedGamesTest : public CampaignScreensTest {};

std::vector<uint8_t> bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST_F(SavedGamesTest, ASavedCampaignLoadsToTheSameWorldClockAndPoints) {
    CampaignGame& game = newCampaign();
    game.startMorning();
    game.world->dailyPass(game.date.month);
    game.points.usa += 17;
    game.clock.setTimeOfDay(EveningTime);
    game.refreshDate();
    options_->realism[RealismVictory].set(3);
    // Saved at night on the orders screen: the loaded campaign begins its night anew.
    game.flags |= CampaignNight;
    game.firstAdvance = 1;
    const uint64_t hash = campaignHash(game);
    const uint64_t world = worldHash(*game.world);
    const uint16_t dayOfMonth = game.date.dayOfMonth;
    saveCampaign("one.sav", game);
    makeCurrentCampaign(nullptr);
    options_->realism[RealismVictory].set(0);
    options_->ownSide = 2;

    // Read it as the loader does, without playing on.
    ChunkReader reader("one.sav", AnyChunkFile);
    EXPECT_EQ(reader.fileType(), SavedCampaignType);
    reader.findChunk(fourCC('G', 'A', 'M', 'E'));
    std::vector<uint8_t> chunk(GameChunkSize);
    reader.read(chunk.data(), GameChunkSize);
    ASSERT_TRUE(applyGameChunk(chunk));
    EXPECT_EQ(options_->realism[RealismVictory].value(), 3);
    EXPECT_EQ(options_->ownSide, 1);
    makeCurrentCampaign(std::make_unique<CampaignGame>());
    currentCampaign->createWorldFromStartFile();
    readSavedCampaign(reader, *currentCampaign);
    currentCampaign->resumeAfterLoad();
    EXPECT_EQ(worldHash(*currentCampaign->world), world);
    EXPECT_EQ(campaignHash(*currentCampaign), hash);
    EXPECT_EQ(currentCampaign->date.dayOfMonth, dayOfMonth);
}

TEST_F(SavedGamesTest, LoadingPlaysTheCampaignOnAndLeavesNothingBehind) {
    CampaignGame& game = newCampaign();
    const uint64_t hash = worldHash(*game.world);
    saveCampaign("two.sav", game);
    makeCurrentCampaign(nullptr);
    // The campaign is played on from its night; the player leaves it at once.
    uint64_t seen = 0;
    script("wait 1000\nclick 64 425\nwait 500\nkey Enter\nwait 500\n");
    struct Peek : IdleTask {
        uint64_t* seen;
        bool run() override {
            if (currentCampaign && currentCampaign->world && !*seen) *seen = worldHash(*currentCampaign->world);
            return false;
        }
    };
    auto* peek = new Peek;
    peek->seen = &seen;
    idleTaskList.add(peek);
    EXPECT_EQ(loadGameFile("two.sav"), -2);
    idleTaskList.remove(peek);
    delete peek;
    EXPECT_EQ(seen, hash);
    EXPECT_EQ(currentCampaign, nullptr);
}

TEST_F(SavedGamesTest, DamagedOrForeignFilesShowTheMessageAndLoadNothing) {
    CampaignGame& game = newCampaign();
    saveCampaign("good.sav", game);
    makeCurrentCampaign(nullptr);
    const std::vector<uint8_t> good = bytesOf("good.sav");
    ASSERT_GT(good.size(), 200u);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    std::vector<uint8_t> cut(good.begin(), good.begin() + long(good.size() / 2));
    std::vector<uint8_t> header(good.begin(), good.begin() + 20);
    std::vector<uint8_t> flipped = good;
    for (size_t i = good.size() / 3; i < good.size(); i += 7) flipped[i] ^= 0x5A;
    const Case cases[] = {{"empty.sav", {}}, {"cut.sav", cut}, {"header.sav", header}, {"flipped.sav", flipped},
                          {"text.sav", std::vector<uint8_t>(300, 'x')}};
    for (const Case& c : cases) {
        ASSERT_TRUE(writeHostFile(c.name, c.bytes));
        const uint32_t before = uint32_t(tickTimer->tick);
        // The message box waits for its key; a file read anyway is left from its first night.
        script("wait 500\nkey Enter\nwait 1000\nclick 64 425\nwait 500\nkey Enter\nwait 500\n");
        EXPECT_EQ(loadGameFile(c.name), 0) << c.name;
        EXPECT_EQ(currentCampaign, nullptr) << c.name;
        EXPECT_GT(uint32_t(tickTimer->tick), before) << c.name;
    }
    // A missing file too.
    script("wait 500\nkey Enter\nwait 500\n");
    EXPECT_EQ(loadGameFile("missing.sav"), 0);
}

// A saved order that names a place the world lacks is a damaged file: it would end the game
// at the next hour of movement.
TEST_F(SavedGamesTest, ASaveWhoseOrderNamesNoPlaceLoadsNothing) {
    CampaignGame& game = newCampaign();
    Formation* brigade = game.world->sides.find(1)->firstChild->firstChild->firstChild->firstChild;
    OrderRecord order;
    order.set(OrderMarch, TransportWater, brigade->position);
    order.originPlace = 1;
    order.destinationPlace = int16_t(game.world->places.count() + 5);
    brigade->currentOrder = order;
    saveCampaign("order.sav", game);
    makeCurrentCampaign(nullptr);
    script("wait 500\nkey Enter\nwait 1000\nclick 64 425\nwait 500\nkey Enter\nwait 500\n");
    EXPECT_EQ(loadGameFile("order.sav"), 0);
    EXPECT_EQ(currentCampaign, nullptr);
}

// A damaged scenario is reported by its name, whatever the reader found wrong.
TEST_F(SavedGamesTest, ADamagedScenarioIsNamedInItsError) {
    const std::vector<uint8_t> good = bytesOf("gamedata/start.cam");
    ASSERT_GT(good.size(), 200u);
    std::vector<uint8_t> flipped = good;
    for (size_t i = good.size() / 3; i < good.size(); i += 5) flipped[i] ^= 0x5A;
    const std::vector<std::vector<uint8_t>> damaged = {
        std::vector<uint8_t>(good.begin(), good.begin() + long(good.size() / 2)),
        std::vector<uint8_t>(good.begin(), good.begin() + 30), flipped};
    for (const std::vector<uint8_t>& bytes : damaged) {
        ASSERT_TRUE(writeHostFile("gamedata/start.cam", bytes));
        const std::string error = errorOf([&] { newCampaign(); });
        EXPECT_EQ(error.rfind("gamedata\\start.cam", 0), 0u) << error;
        makeCurrentCampaign(nullptr);
    }
}

// A save that cannot be written (the disk is full) is caught on the orders screen, which says
// which file and why; the game saved before under that name stays whole, and play goes on.
TEST_F(SavedGamesTest, AFailedSaveOnTheOrdersScreenIsToldAndPlayGoesOn) {
    CampaignGame& game = newCampaign();
    OrdersScreen screen;
    screen.saveGameAs("kept.sav");
    const std::vector<uint8_t> before = bytesOf("kept.sav");
    ASSERT_GT(before.size(), 200u);
    game.points.usa += 5;  // a later game
    {
        FileSizeLimit full(before.size() / 2);
        script("wait 500\nkey Enter\nwait 500\n");
        screen.saveGameAs("kept.sav");
    }
    EXPECT_NE(screen.lastSaveFailure.find("kept.sav"), std::string::npos) << screen.lastSaveFailure;
    EXPECT_NE(screen.lastSaveFailure.find("File too large"), std::string::npos) << screen.lastSaveFailure;
    EXPECT_EQ(bytesOf("kept.sav"), before);
    EXPECT_EQ(currentCampaign, &game);
    for (const auto& entry : std::filesystem::directory_iterator("."))
        EXPECT_EQ(entry.path().filename().string().rfind("kept.sav.tmp", 0), std::string::npos) << entry.path();
    // The next save, with room on the disk, is written.
    screen.saveGameAs("kept.sav");
    EXPECT_NE(bytesOf("kept.sav"), before);
}

// A chunk file of the type that holds nothing but the GAME chunk.
void writeGameChunkFile(const char* name, int32_t type, const char* description, const std::vector<uint8_t>& chunk) {
    ChunkWriter writer(name, uint8_t(type), description, 1, 4);
    writer.beginChunk(fourCC('G', 'A', 'M', 'E'));
    writer.write(chunk.data(), uint32_t(chunk.size()));
    writer.endChunk();
    writer.close();
}

TEST_F(SavedGamesTest, ABattlesSaveSaysTheBattleIsNotAvailableYet) {
    writeGameChunkFile("battle.sav", SavedBattleType, "Saved Battle", encodeGameChunk());
    const uint32_t before = uint32_t(tickTimer->tick);
    script("wait 500\nkey Enter\nwait 500\n");
    EXPECT_EQ(loadGameFile("battle.sav"), 0);
    EXPECT_GT(uint32_t(tickTimer->tick), before);  // the notice waited for its key
    EXPECT_EQ(currentCampaign, nullptr);
}

// A chunk file of another kind with a GAME chunk, named as a save: its options are taken, and
// the box says that nothing else could be loaded (it waits for its key).
TEST_F(SavedGamesTest, AFileOfAnotherKindWithAGameChunkTakesItsOptionsAndIsToldAsNotLoaded) {
    const struct {
        int32_t type;
        const char* description;
    } kinds[] = {{CampaignScenarioFile, "Campaign Scenario"}, {TemporaryCampaignFile, "Temporary Campaign"},
                 {9, "Something Else"}};
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.description);
        std::vector<uint8_t> chunk = encodeGameChunk();
        chunk[2] = uint8_t(options_->realism[0].value() == 3 ? 2 : 3);
        writeGameChunkFile("other.sav", k.type, k.description, chunk);
        const uint32_t before = uint32_t(tickTimer->tick);
        script("wait 500\nkey Enter\nwait 500\n");
        EXPECT_EQ(loadGameFile("other.sav"), 0);
        EXPECT_GE(uint32_t(tickTimer->tick) - before, uint32_t(TicksPerSecond / 2));
        EXPECT_EQ(currentCampaign, nullptr);
        EXPECT_EQ(options_->realism[0].value(), chunk[2]);
    }
}

TEST_F(SavedGamesTest, TheGameChunkRefusesValuesNoGameWrites) {
    std::vector<uint8_t> chunk = encodeGameChunk();
    EXPECT_TRUE(applyGameChunk(chunk));
    const size_t bad[][2] = {{2, 5}, {10, 9}, {11, 2}, {12, 0}, {12, 3}, {13, 0}, {13, 3}};
    for (const auto& b : bad) {
        std::vector<uint8_t> c = chunk;
        c[b[0]] = uint8_t(b[1]);
        EXPECT_FALSE(applyGameChunk(c)) << b[0];
    }
    chunk.pop_back();
    EXPECT_FALSE(applyGameChunk(chunk));
}

} // namespace

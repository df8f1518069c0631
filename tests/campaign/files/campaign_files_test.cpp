/*
 * Checks the pending-battles chunk and the work file that a campaign battle save carries. Pending
 * battles are encoded from a world and decoded against a given side tree, so participants come
 * back as formations of that tree. Versions 1 to 3 still decode, and damaged chunks raise errors
 * that name the fault. The work file goes in as a CTMP chunk with a four-byte length and comes
 * back out to work/workfile.tmp. Writing a battle whose work file is gone fails and leaves an
 * existing save as it was.
 */
#include "campaign/files/campaign_files.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "campaign/files/chunk_records.h"
#include "campaign/files/order_of_battle_chunk.h"
#include "tests/campaign/files/files_fixture.h"
#include "tests/framework/error_of.h"
#include "tools/kit/files/language_writer.h"

using namespace files_test;

namespace {

class CampaignFilesTest : public FilesTest {
protected:
    // A battle saved inside the campaign: the order of battle (standing in for the battle's
    // chunks), the pending battles and the work file.
    static void writeCampaignBattle(const char* path, const CampaignGame& game) {
        ChunkWriter writer(path, CampaignBattleFile, "Campaign Battle", 1, 7);
        // The loading side reads these chunks in this same order: order of battle, then pending
        // battles, then the work file.
        writeOrderOfBattle(writer, game.world->sides, nullptr);
        writePendingBattles(writer, game);
        embedTemporaryCampaign(writer, game);
        writer.close();
    }
    static void writeWorkFile(CampaignGame& game, size_t size) {
        std::vector<uint8_t> bytes(size);
        // The i / 300 term keeps the bytes from repeating every 256, so a block copied to the
        // wrong offset would not match. Byte 300, for example, is 2101 mod 256 = 53.
        for (size_t i = 0; i < size; ++i) bytes[i] = uint8_t(i * 7 + i / 300);
        game.makeWorkFilePath();
        ASSERT_TRUE(writeHostFile("work/workfile.tmp", bytes));
    }
};

TEST_F(CampaignFilesTest, PendingBattlesComeBackWithEveryFormationAsItself) {
    std::unique_ptr<CampaignGame> game = richGame();
    const CampaignWorld& w = *game->world;
    const std::vector<uint8_t> chunk = encodePendingBattles(w);
    // Header, then the battle of three participants, the empty encounter and no fought battle.
    EXPECT_EQ(chunk.size(), 2u + 16 + 3 * 10 + 16 + 1);
    EXPECT_EQ(chunk[0], PendingBattlesVersion);
    EXPECT_EQ(chunk[1], 2);

    CampaignWorld read;
    decodePendingBattles(chunk, read, w.sides);
    EXPECT_EQ(encodePendingBattles(read), chunk);
    const Encounter* battle = read.encounters.first();
    ASSERT_NE(battle, nullptr);
    EXPECT_EQ(battle->participantCount(), 3);
    // Decoding looks each formation up in the given sides, so the participant is the same object
    // and not a copy.
    EXPECT_EQ(battle->firstParticipant->formation, w.encounters.first()->firstParticipant->formation);
    EXPECT_EQ(battle->firstParticipant->next->formation->level, LevelRegiment);
    EXPECT_EQ(battle->next->participantCount(), 0);
    EXPECT_EQ(battle->next->kind, EncounterNothingToFight);

    CampaignWorld none;
    // An empty world is written as version 4, zero encounters and a fought mark of 0.
    EXPECT_EQ(encodePendingBattles(none), (std::vector<uint8_t>{4, 0, 0}));
    // A version-2 chunk ends after its encounters.
    CampaignWorld older;
    // Nothing follows the encounters in version 2, so the decoder returns no fought encounter.
    EXPECT_EQ(decodePendingBattles({2, 0}, older, w.sides), nullptr);
}

// The fought encounter with its totals, and from version 4 on the battle's state of play,
// which the campaign carries as it was given.
TEST_F(CampaignFilesTest, AFoughtEncounterKeepsItsTotalsAndFromVersionFourTheBattlesStateOfPlay) {
    std::unique_ptr<CampaignGame> game = richGame();
    const CampaignWorld& w = *game->world;
    FoughtEncounter fought{w.encounters.first(), {}, {9, 8, 7, 6, 5}};
    fought.before.presentSide1 = 1200;
    fought.before.killedSide2 = 34;
    const std::vector<uint8_t> chunk = encodePendingBattles(w, &fought);

    CampaignWorld read;
    FoughtEncounter kept;
    const std::unique_ptr<Encounter> back = decodePendingBattles(chunk, read, w.sides, &kept);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->participantCount(), 3);
    EXPECT_EQ(kept.before.presentSide1, 1200);
    EXPECT_EQ(kept.before.killedSide2, 34);
    EXPECT_EQ(kept.play, fought.play);

    // Version 3 ends with the totals: no state of play.
    std::vector<uint8_t> older(chunk.begin(), chunk.end() - 4 - 5);
    older[0] = 3;
    CampaignWorld readOlder;
    // The play starts non-empty to show that decoding a version-3 chunk clears it.
    FoughtEncounter keptOlder{nullptr, {}, {1}};
    ASSERT_NE(decodePendingBattles(older, readOlder, w.sides, &keptOlder), nullptr);
    EXPECT_EQ(keptOlder.before.presentSide1, 1200);
    EXPECT_TRUE(keptOlder.play.empty());

    // A state of play longer than the chunk.
    std::vector<uint8_t> cut = chunk;
    // With one byte gone, the stored play length of 5 runs past the end of the chunk.
    cut.pop_back();
    CampaignWorld readCut;
    EXPECT_NE(errorOf([&] { decodePendingBattles(cut, readCut, w.sides, &kept); }).find("(too short)"), std::string::npos);
}

TEST_F(CampaignFilesTest, VersionOnePendingBattlesHoldSixteenBitReferences) {
    std::unique_ptr<CampaignGame> game = richGame();
    const SideList& sides = game->world->sides;
    Formation* army = sides.find(2)->firstChild;
    const uint32_t ref = encodeUnitRef(sides, army);
    // One encounter at (1, 2) on day 5 with two participants: the army and nobody.
    const std::vector<uint8_t> chunk = {1, 1, 1, 0, 0, 0, 2, 0, 0, 0, 5, 0, 9, 0, 0, 0, 2, 1,
                                        uint8_t(ref), uint8_t(ref >> 8), 5, 0, 1, 0, 0, 0,
                                        0xFF, 0xFF, 5, 0, 1, 0, 0, 0};
    CampaignWorld read;
    // Each encounter is 16 bytes: x and y in four bytes each, day 5 in two, four bytes holding 9,
    // the participant count at offset 14 and the kind at offset 15. Each participant is a two-byte
    // reference and six more bytes. The 0xFFFF reference is dropped, which leaves one participant.
    decodePendingBattles(chunk, read, sides);
    const Encounter* e = read.encounters.first();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->point, (MapPoint{1, 2}));
    EXPECT_EQ(e->when.day, 5);
    ASSERT_EQ(e->participantCount(), 1);
    EXPECT_EQ(e->firstParticipant->formation, army);
}

TEST_F(CampaignFilesTest, TheWorkFileTravelsInsideASavedBattleInSixteenKilobyteSteps) {
    std::unique_ptr<CampaignGame> game = richGame();
    // 40000 bytes make two whole 16384-byte steps and 7232 bytes left over, so a partial last step
    // is copied too.
    writeWorkFile(*game, 40000);
    const std::vector<uint8_t> work = fileBytes("work/workfile.tmp");
    writeCampaignBattle("battle.sav", *game);
    {
        ChunkReader reader("battle.sav", CampaignBattleFile);
        // The CTMP chunk is the four-byte length followed by the 40000 bytes.
        EXPECT_EQ(chunkLength(reader, ChunkCTMP), 40004u);
    }
    std::filesystem::remove("work/workfile.tmp");

    std::unique_ptr<CampaignGame> loaded = staticGame();
    {
        ChunkReader reader("battle.sav", CampaignBattleFile);
        // Participants are resolved against the battle's own order of battle, which is read just
        // before them.
        SideList battleSides;
        readOrderOfBattle(reader, battleSides, nullptr);
        readPendingBattles(reader, *loaded, battleSides);
        extractTemporaryCampaign(reader, *loaded);
        EXPECT_EQ(loaded->world->encounters.count(), 2);
        // The participants are the battle's formations.
        EXPECT_EQ(referenceSide(encodeUnitRef(battleSides, loaded->world->encounters.first()->firstParticipant->formation)), 2);
        // Cleared while battleSides still exists, because the participants point into it.
        loaded->world->encounters.clear();
    }
    EXPECT_EQ(loaded->workFilePath, "work\\workfile.tmp");
    EXPECT_EQ(fileBytes("work/workfile.tmp"), work);

    // Written again from what was read: the same file.
    loaded->world->sides.first = nullptr;
    std::swap(loaded->world->sides.first, game->world->sides.first);
    decodePendingBattles(encodePendingBattles(*game->world), *loaded->world, loaded->world->sides);
    writeCampaignBattle("again.sav", *loaded);
    EXPECT_EQ(fileBytes("again.sav"), fileBytes("battle.sav"));
}

TEST_F(CampaignFilesTest, AnEmptyWorkFileIsFourZeroBytes) {
    std::unique_ptr<CampaignGame> game = richGame();
    writeWorkFile(*game, 0);
    writeCampaignBattle("battle.sav", *game);
    ChunkReader reader("battle.sav", CampaignBattleFile);
    EXPECT_EQ(readWholeChunk(reader, ChunkCTMP), (std::vector<uint8_t>{0, 0, 0, 0}));
    std::filesystem::remove("work/workfile.tmp");
    extractTemporaryCampaign(reader, *game);
    EXPECT_TRUE(std::filesystem::exists("work/workfile.tmp"));
    EXPECT_EQ(std::filesystem::file_size("work/workfile.tmp"), 0u);
}

TEST_F(CampaignFilesTest, ABattleSavedWithoutItsWorkFileFailsAndKeepsTheOldSave) {
    std::unique_ptr<CampaignGame> game = richGame();
    writeWorkFile(*game, 100);
    writeCampaignBattle("battle.sav", *game);
    const std::vector<uint8_t> good = fileBytes("battle.sav");
    std::filesystem::remove("work/workfile.tmp");
    EXPECT_NE(errorOf([&] { writeCampaignBattle("battle.sav", *game); }).find("work file is missing"), std::string::npos);
    EXPECT_EQ(fileBytes("battle.sav"), good);
    // With no path at all, the same error comes and no file is created.
    game->workFilePath.clear();
    EXPECT_NE(errorOf([&] { writeCampaignBattle("other.sav", *game); }).find("work file is missing"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists("other.sav"));
}

TEST_F(CampaignFilesTest, DamagedPendingBattlesAndWorkFilesAreClearErrors) {
    std::unique_ptr<CampaignGame> game = richGame();
    const SideList& sides = game->world->sides;
    std::vector<uint8_t> chunk = encodePendingBattles(*game->world);
    struct Case {
        const char* what;
        std::vector<uint8_t> chunk;
        const char* error;
    };
    std::vector<uint8_t> kind = chunk;
    // Offset 2 + 15 is the first encounter's kind byte and 2 + 14 is its participant count. A
    // count of 200 encounters or 255 participants runs past the end of the chunk.
    kind[2 + 15] = 2;
    std::vector<uint8_t> many = chunk;
    many[1] = 200;
    std::vector<uint8_t> participants = chunk;
    participants[2 + 14] = 255;
    // Version 5 is past the current 4. A fought mark must be 0 or 1, and a mark of 1 needs the
    // totals after it.
    const Case cases[] = {
        {"version 5", {5, 0}, "CBAT chunk is damaged (version)"},
        {"fought mark 2", {3, 0, 2}, "(fought battle)"},
        {"fought battle cut short", {3, 0, 1, 0, 0}, "(too short)"},
        {"kind 2", kind, "(kind)"},
        {"more encounters than bytes", many, "(too short)"},
        {"more participants than bytes", participants, "(too short)"},
        {"no header", {}, "(too short)"},
    };
    for (const Case& c : cases) {
        CampaignWorld read;
        const std::string error = errorOf([&] { decodePendingBattles(c.chunk, read, sides); });
        EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
    }

    // A CTMP whose length is more than the chunk holds.
    {
        ChunkWriter writer("bad.sav", CampaignBattleFile, "Campaign Battle", 1, 7);
        // The first four bytes give a little-endian length of 0x9C40 = 40000, but the chunk holds
        // only three more bytes. The large CBAT after it means the file does hold that much, so
        // only the chunk's own length can catch the fault.
        writeWholeChunk(writer, ChunkCTMP, {0x40, 0x9C, 0, 0, 1, 2, 3});
        writeWholeChunk(writer, ChunkCBAT, std::vector<uint8_t>(50000, 0));
        writer.close();
    }
    ChunkReader reader("bad.sav", CampaignBattleFile);
    EXPECT_NE(errorOf([&] { extractTemporaryCampaign(reader, *game); }).find("CTMP chunk is damaged (length)"),
              std::string::npos);
}

} // namespace

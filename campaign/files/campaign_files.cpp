#include "campaign/files/campaign_files.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "campaign/files/chunk_records.h"
#include "campaign/files/order_of_battle_chunk.h"
#include "campaign/files/world_chunks.h"
#include "campaign/world/campaign_war.h"
#include "framework/core/error.h"
#include "platform/file_rewrite.h"
#include "platform/host_paths.h"
#include "shell/link/link.h"
#include "shell/options/game_options.h"

namespace {

constexpr uint16_t TemporaryFlags = 2;
constexpr int32_t TemporaryCapacity = 7;
constexpr uint32_t CopyStep = 16384;
constexpr uint32_t MaxPending = 255;

struct FileCloser {
    void operator()(FILE* f) const { fclose(f); }
};

} // namespace

// --- whole files --------------------------------------------------------------------------------

void readNewCampaign(const char* fileName, CampaignWar& game) {
    withFileNamed(fileName, [&] {
        ChunkReader reader(fileName, CampaignScenarioFile);
        CampaignWorld& world = *game.world;
        readScenarioFixedChunks(reader, world);
        readOrderOfBattle(reader, world.sides, &world);
        readCampaignWorldChunks(reader, game);
        world.linkPortsToWaterNodes();
    });
}

void readCampaignScenarioStatics(const char* fileName, CampaignWorld& world) {
    withFileNamed(fileName, [&] {
        ChunkReader reader(fileName, CampaignScenarioFile);
        readScenarioFixedChunks(reader, world);
    });
}

void writeTemporaryCampaign(const char* path, const CampaignWar& game) {
    withFileNamed(path, [&] {
        ChunkWriter writer(path, TemporaryCampaignFile, "Temporary Campaign", TemporaryFlags, TemporaryCapacity);
        writeChangingChunks(writer, game);
        writer.close();
    });
}

void readTemporaryCampaign(const char* path, CampaignWar& game) {
    withFileNamed(path, [&] {
        ChunkReader reader(path, TemporaryCampaignFile);
        readCampaignWorldChunks(reader, game);
    });
}

void readSavedCampaign(ChunkReader& reader, CampaignWar& game) {
    readOrderOfBattle(reader, game.world->sides, game.world.get());
    readCampaignWorldChunks(reader, game);
}

// --- saved games ---------------------------------------------------------------------------------

std::vector<uint8_t> encodeGameChunk() {
    std::vector<uint8_t> chunk(GameChunkSize, 0);
    if (!gameOptions) return chunk;
    for (int k = 0; k < RealismSettingCount; ++k) chunk[size_t(2 + k)] = gameOptions->realism[k].value();
    chunk[11] = gameOptions->mode;
    chunk[12] = gameOptions->ownSide;
    chunk[13] = gameOptions->players;
    return chunk;
}

bool applyGameChunk(const std::vector<uint8_t>& chunk) {
    if (chunk.size() != GameChunkSize || !gameOptions) return false;
    for (int k = 0; k < RealismSettingCount; ++k)
        if (chunk[size_t(2 + k)] > RealismLevelMax) return false;
    if (chunk[11] > 1 || chunk[12] < 1 || chunk[12] > 2 || chunk[13] < 1 || chunk[13] > 2) return false;
    for (int k = 0; k < RealismSettingCount; ++k) gameOptions->realism[k].set(chunk[size_t(2 + k)]);
    gameOptions->mode = chunk[11];
    gameOptions->ownSide = chunk[12];
    // The file says how many played when it was saved; who plays now is the live link's to say.
    gameOptions->players = gameOptions->link && !gameOptions->link->isLocal() ? 2 : 1;
    return true;
}

void writeGameChunk(ChunkWriter& writer) {
    const std::vector<uint8_t> chunk = encodeGameChunk();
    writer.beginChunk(GameChunkId);
    writer.write(chunk.data(), uint32_t(chunk.size()));
    writer.endChunk();
}

void saveCampaign(const char* fileName, const CampaignWar& game) {
    ChunkWriter writer(fileName, SavedCampaignType, SavedCampaignDescription, 1, SavedCampaignCapacity);
    writeGameChunk(writer);
    writeCampaignWorldChunks(writer, game);
    writer.close();
}

// --- CBAT ---------------------------------------------------------------------------------------

namespace {

void appendEncounter(std::vector<uint8_t>& out, const Encounter& e, const SideList& sides) {
    const int n = e.participantCount();
    if (uint32_t(n) > MaxPending) throw Error::format("Too many formations in a pending battle (%d)", n);
    appendPoint(out, e.point);
    appendTime(out, e.when);
    out.push_back(uint8_t(n));
    out.push_back(e.kind);
    for (const EncounterParticipant* p = e.firstParticipant.get(); p; p = p->next.get()) {
        bytes::appendLe32(out, encodeUnitRef(sides, p->formation));
        appendTime(out, p->joined);
    }
}

std::unique_ptr<Encounter> takeEncounter(bytes::ByteReader& in, const SideList& sides, bool wide) {
    auto e = std::make_unique<Encounter>();
    e->point = takePointInReach(in, ChunkCBAT, "point");
    e->when = takeTime(in);
    const uint8_t n = in.u8();
    e->kind = in.u8();
    checkComplete(in, ChunkCBAT);
    if (e->kind > EncounterBattle) damagedChunk(ChunkCBAT, "kind");
    for (int k = 0; k < n; ++k) {
        Formation* f = takeUnitRef(in, sides, wide);
        const GameTime joined = takeTime(in);
        checkComplete(in, ChunkCBAT);
        if (f) e->appendParticipant(f, joined);
    }
    return e;
}

} // namespace

std::vector<uint8_t> encodePendingBattles(const CampaignWorld& world, const FoughtEncounter* fought) {
    const int count = world.encounters.count();
    if (uint32_t(count) > MaxPending) throw Error::format("Too many pending battles to save (%d)", count);
    std::vector<uint8_t> out{PendingBattlesVersion, uint8_t(count)};
    for (const Encounter* e = world.encounters.first(); e; e = e->next.get()) appendEncounter(out, *e, world.sides);
    out.push_back(fought && fought->encounter ? 1 : 0);
    if (fought && fought->encounter) {
        appendEncounter(out, *fought->encounter, world.sides);
        const BattleTotals& t = fought->before;
        for (int32_t v : {t.presentSide2, t.presentSide1, t.absentSide2, t.absentSide1, t.killedSide2, t.killedSide1})
            bytes::appendLe32(out, uint32_t(v));
        bytes::appendLe32(out, uint32_t(fought->play.size()));
        out.insert(out.end(), fought->play.begin(), fought->play.end());
    }
    return out;
}

std::unique_ptr<Encounter> decodePendingBattles(const std::vector<uint8_t>& chunk, CampaignWorld& world,
                                                const SideList& sides, FoughtEncounter* kept) {
    bytes::ByteReader in(chunk);
    const uint8_t version = in.u8();
    const uint8_t count = in.u8();
    checkComplete(in, ChunkCBAT);
    if (version > PendingBattlesVersion) damagedChunk(ChunkCBAT, "version");
    const bool wide = version >= 2;
    for (int i = 0; i < count; ++i) world.encounters.append(takeEncounter(in, sides, wide));
    if (version < 3) return nullptr;
    const uint8_t foughtFollows = in.u8();
    checkComplete(in, ChunkCBAT);
    if (foughtFollows > 1) damagedChunk(ChunkCBAT, "fought battle");
    if (!foughtFollows) return nullptr;
    std::unique_ptr<Encounter> fought = takeEncounter(in, sides, wide);
    BattleTotals t;
    for (int32_t* v : {&t.presentSide2, &t.presentSide1, &t.absentSide2, &t.absentSide1, &t.killedSide2, &t.killedSide1})
        *v = int32_t(in.le32());
    checkComplete(in, ChunkCBAT);
    std::vector<uint8_t> play;
    if (version >= 4) {
        const uint32_t length = in.le32();
        checkComplete(in, ChunkCBAT);
        if (length > in.remaining()) damagedChunk(ChunkCBAT, "too short");
        if (const uint8_t* data = in.view(length)) play.assign(data, data + length);
    }
    if (kept) {
        kept->before = t;
        kept->play = std::move(play);
    }
    return fought;
}

void writePendingBattles(ChunkWriter& writer, const CampaignWar& game, const FoughtEncounter* fought) {
    writeWholeChunk(writer, ChunkCBAT, encodePendingBattles(*game.world, fought));
}

std::unique_ptr<Encounter> readPendingBattles(ChunkReader& reader, CampaignWar& game, const SideList& sides,
                                              FoughtEncounter* fought) {
    return decodePendingBattles(readWholeChunk(reader, ChunkCBAT), *game.world, sides, fought);
}

// --- CTMP ---------------------------------------------------------------------------------------

void embedTemporaryCampaign(ChunkWriter& writer, const CampaignWar& game) {
    std::unique_ptr<FILE, FileCloser> file;
    if (!game.workFilePath.empty()) file.reset(platform::openFile(game.workFilePath.c_str(), "rb"));
    if (!file) throw Error::format("The campaign's work file is missing: the battle cannot be saved");
    if (fseek(file.get(), 0, SEEK_END) != 0) throw Error::format("Couldn't read the campaign's work file");
    const long length = ftell(file.get());
    if (length < 0 || length > long(UINT32_MAX) || fseek(file.get(), 0, SEEK_SET) != 0)
        throw Error::format("Couldn't read the campaign's work file");
    writer.beginChunk(ChunkCTMP);
    uint8_t size[4];
    bytes::putLe32(size, uint32_t(length));
    writer.write(size, 4);
    std::vector<uint8_t> buffer(CopyStep);
    for (uint32_t left = uint32_t(length); left > 0;) {
        const uint32_t step = std::min(left, CopyStep);
        if (fread(buffer.data(), 1, step, file.get()) != step) throw Error::format("Couldn't read the campaign's work file");
        writer.write(buffer.data(), step);
        left -= step;
    }
    writer.endChunk();
}

void extractTemporaryCampaign(ChunkReader& reader, CampaignWar& game) {
    // A missing chunk is the container's error.
    if (!hasChunk(reader, ChunkCTMP)) reader.findChunk(ChunkCTMP);
    const uint32_t chunkBytes = chunkLength(reader, ChunkCTMP);
    if (chunkBytes < 4) damagedChunk(ChunkCTMP, "length");
    reader.findChunk(ChunkCTMP);
    uint8_t size[4];
    reader.read(size, 4);
    const uint32_t length = bytes::le32(size);
    if (length > chunkBytes - 4) damagedChunk(ChunkCTMP, "length");
    const char* path = game.makeWorkFilePath();
    platform::FileRewrite out(path);
    if (!out.out()) throw Error::format("Couldn't create the work file %.100s", path);
    std::vector<uint8_t> buffer(CopyStep);
    for (uint32_t left = length; left > 0;) {
        const uint32_t step = std::min(left, CopyStep);
        reader.read(buffer.data(), step);
        if (fwrite(buffer.data(), 1, step, out.out()) != step) break;
        left -= step;
    }
    if (!out.commit()) throw Error::format("Couldn't create the work file %.100s", path);
}

// Writes one small valid file for each fuzz target, made by the data kit's own writers, so
// that a short fuzzing run starts from the shapes the decoders really read.
//   make_seeds DIR   ->  DIR/<target>/seed-*
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "battle/entries/install_battle.h"
#include "battle/files/battle_chunks.h"
#include "battle/files/saved_battles.h"
#include "battle/game/battle_game.h"
#include "battle/ground/scenery_grid.h"
#include "battle/ground/terrain.h"
#include "campaign/files/campaign_files.h"
#include "campaign/files/order_of_battle_chunk.h"
#include "campaign/files/world_chunks.h"
#include "campaign/world/map_orders.h"
#include "framework/core/error.h"
#include "framework/core/random.h"
#include "framework/files/byte_order.h"
#include "framework/files/chunk_file.h"
#include "framework/files/config_file.h"
#include "tools/kit/encyclopedia/page_file_writer.h"
#include "tools/kit/images/flic_writer.h"
#include "tools/kit/images/font_writer.h"
#include "tools/kit/files/install_writer.h"
#include "tools/kit/files/language_writer.h"
#include "tools/kit/images/lbm_writer.h"
#include "tools/kit/images/lz_encoder.h"
#include "tools/kit/images/raw_bitmap_writer.h"
#include "tools/kit/sources/melody_compiler.h"
#include "tools/kit/files/module_writer.h"
#include "tools/kit/files/terrain_writer.h"
#include "tools/kit/images/spr_writer.h"
#include "tools/kit/files/wav_writer.h"
#include "data/texts/names.h"
#include "shell/link/link_payloads.h"
#include "tests/battle/battle_builders.h"
#include "tests/campaign/files/files_fixture.h"
#include "tests/fuzz/fuzz_input_dir.h"

namespace {

std::string root;

void put(const std::string& target, const std::string& name, const std::vector<uint8_t>& bytes) {
    std::string dir = root + "/" + target;
    mkdir(dir.c_str(), 0755);
    if (!writeHostFile(dir + "/" + name, bytes)) {
        fprintf(stderr, "make_seeds: cannot write %s/%s\n", dir.c_str(), name.c_str());
        _exit(1);
    }
}

std::vector<uint8_t> picture(int w, int h) {
    std::vector<uint8_t> pixels(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) pixels[size_t(y) * w + x] = uint8_t((x / 3 + y / 2) * 7);
    return pixels;
}

std::vector<uint8_t> bytesOf(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

std::string readText(const std::string& path) {
    std::string text;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return text;
    for (int c; (c = fgetc(f)) != EOF;) text += char(c);
    fclose(f);
    return text;
}

std::string withLineEnds(const std::string& text, const std::string& end) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += end;
        else out += c;
    }
    return out;
}

std::vector<uint8_t> readBack(const std::string& path) {
    std::string text = readText(path);
    remove(path.c_str());
    return std::vector<uint8_t>(text.begin(), text.end());
}

// The orders screen's messages as the map's senders make them, on the small scenario (see
// fuzz_orders_messages.cpp): each an op byte, then the payload; every op moves an hour on.
void ordersSeeds() {
    CampaignWorld w;
    world_test::buildSmallScenario(w, true);
    w.linkPortsToWaterNodes();
    const SideRoot* north = w.sides.find(1);
    const SideRoot* south = w.sides.find(2);
    Formation* northBrigades = north->firstChild->firstChild->firstChild->firstChild;
    Formation* southBrigades = south->firstChild->firstChild->firstChild->firstChild;
    auto order = [](uint8_t transport, MapPoint point, int16_t from, int16_t to) {
        OrderRecord o;
        o.set(OrderMarch, transport, point);
        o.originPlace = from;
        o.destinationPlace = to;
        return o;
    };
    using world_test::at;
    constexpr uint8_t Unit = 0x08, Ship = 0x09, Build = 0x0A, Clock = 0x0B, Peer = 0x04;
    // Sent in turn on this machine's link; each message is taken back from its echo. A machine
    // sends only what it would take from itself: the peer's are sent on the peer's side.
    auto seed = [](uint8_t ownSide, const std::vector<std::pair<uint8_t, std::function<void()>>>& sends) {
        std::vector<uint8_t> bytes = {uint8_t(ownSide - 1)};
        for (const auto& [op, send] : sends) {
            gameOptions->ownSide = (op & Peer) ? uint8_t(3 - ownSide) : ownSide;
            send();
            auto* m = static_cast<LinkMessage*>(gameOptions->link->echo.popFront());
            if (!m) continue;
            bytes.push_back(op);
            bytes.insert(bytes.end(), m->payload, m->payload + m->length);
            delete m;
        }
        return bytes;
    };
    put("fuzz_orders_messages", "seed-union",
        seed(1, {{Unit, [&] { sendUnitOrderMessage(w, northBrigades->nextSibling, order(0, at(1600, 820), -1, -1)); }},
                 {Unit, [&] { sendUnitOrderMessage(w, northBrigades, order(2, at(1700, 850), 1, 2)); }},
                 {Ship | Peer, [&] { sendShipOrderMessage(w, ShipMix{{2, 0, 0, 0}}, 2, 0, 1, GameTime(101, MorningTime)); }},
                 {Build | Peer, [&] { sendCityBuildMessage(w, 0, w.places.at(world_test::Richmond), 1); }},
                 {Clock | Peer, [] {
                      gameOptions->link->sendMessage(CampaignClock, encodeCampaignClock(100, 23 * CentisecondsPerHour),
                                                     CampaignClockSize);
                  }}}));
    put("fuzz_orders_messages", "seed-confederacy",
        seed(2, {{Unit, [&] { sendUnitOrderMessage(w, southBrigades->nextSibling, order(1, at(1500, 800), 4, 0)); }},
                 {Unit | Peer, [&] { sendUnitOrderMessage(w, northBrigades, order(0, at(1460, 700), -1, -1)); }},
                 {Clock, [] {
                      gameOptions->link->sendMessage(CampaignClock, encodeCampaignClock(101, MorningTime),
                                                     CampaignClockSize);
                  }}}));
    gameOptions->ownSide = 1;
}

// The full-size map as the kit writes it, read through a window over its corner (see
// fuzz_map_bitmap.cpp).
void mapBitmapSeeds() {
    std::vector<uint8_t> seed = {0xFE, 0xFF, 3, 0, 11, 7};
    const std::vector<uint8_t> file = kit::writeRawBitmap(20, 12, picture(20, 12));
    seed.insert(seed.end(), file.begin(), file.end());
    put("fuzz_map_bitmap", "seed-corner", seed);
}

// The campaign's files as the game's writers and the kit write them, on the rich test world.
void campaignSeeds() {
    // The campaign looks its texts up: an empty language file in a scratch directory.
    enterFuzzDirectory();
    world_test::WorldOptions options;
    orderOfBattleServices.makeBattleUnit = army_test::makeTestUnit;
    CampaignGame game;
    game.world = std::make_unique<CampaignWorld>();
    files_test::buildRichWorld(*game.world);
    game.clock = GameClock();
    game.clock.day = 40;
    game.points = {100, 200};
    const CampaignWorld& w = *game.world;
    put("fuzz_order_of_battle", "seed-rich", encodeOrderOfBattle(w.sides, &w, 0));
    SideList bare;
    army_test::addSide(bare, 1);
    army_test::addSide(bare, 2);
    put("fuzz_order_of_battle", "seed-bare", encodeOrderOfBattle(bare, nullptr, 0));

    const std::string scenario = root + "/start.cam";
    files_test::writeScenarioFile(scenario, w);
    put("fuzz_world_chunks", "seed-scenario", readBack(scenario));
    {
        ChunkWriter writer(scenario.c_str(), CampaignScenarioFile, kit::ScenarioDescription, 1, kit::ScenarioCapacity);
        kit::writeScenarioStatics(writer, files_test::staticsOf(w));
        writeCampaignWorldChunks(writer, game);
        writer.close();
    }
    put("fuzz_world_chunks", "seed-scenario-running", readBack(scenario));

    const std::string work = root + "/workfile.tmp";
    writeTemporaryCampaign(work.c_str(), game);
    game.workFilePath = work;
    const std::string battle = root + "/battle.sav";
    {
        ChunkWriter writer(battle.c_str(), CampaignBattleFile, "Campaign Battle", 1, 7);
        writeOrderOfBattle(writer, w.sides, nullptr);
        writePendingBattles(writer, game);
        embedTemporaryCampaign(writer, game);
        writer.close();
    }
    remove(work.c_str());
    game.workFilePath.clear();
    put("fuzz_pending_battles", "seed-campaign-battle", readBack(battle));
    orderOfBattleServices.makeBattleUnit = nullptr;
    ordersSeeds();
}

// Battle files (see fuzz_battle_files.cpp): a brigade duel on level ground with field objects
// as a scenario, as a saved battle and as a battle saved inside a campaign.
void battleFileSeeds() {
    GameOptions options;
    options.players = 2;
    gameOptions = &options;
    installBattleServices();
    CampaignGame campaign;
    campaign.world = std::make_unique<CampaignWorld>();
    {
        CurrentBattle battle(&campaign.world->sides);
        battle_test::levelGround(*battle->terrain);
        battle->clock.day = 900;
        battle->clock.timeOfDay = Morning;
        battle_test::buildBrigadeDuel(*battle->sides);
        // Inside the grid's area (+-7680 view units), or the grid hands the object back.
        for (int i = 0; i < 3; ++i)
            if (battle->fieldObjects->insert(std::make_unique<SceneryObject>(uint8_t(i * 7), GroundPoint{i * 3000, -i * 2000}, 2)))
                throw std::runtime_error("a seed's field object lies outside the grid");
        const std::unique_ptr<Encounter> armies = makeEncounterFromSides(*battle->sides);
        battle->encounter = armies.get();
        battle->startTotals.collect(armies.get());
        const std::string scenario = root + "/duel.btl";
        {
            ChunkWriter writer(scenario.c_str(), BattleScenarioFile, "Duel", 1, 4);
            writeBattleChunks(writer, *battle);
            writer.close();
        }
        put("fuzz_battle_files", "seed-scenario", readBack(scenario));
        const std::string saved = root + "/duel.sav";
        saveBattle(saved.c_str(), *battle);
        put("fuzz_battle_files", "seed-saved-battle", readBack(saved));
        const std::string work = root + "/workfile.tmp";
        writeTemporaryCampaign(work.c_str(), campaign);
        campaign.workFilePath = work;
        currentCampaign = &campaign;
        saveBattle(saved.c_str(), *battle);
        currentCampaign = nullptr;
        put("fuzz_battle_files", "seed-campaign-battle", readBack(saved));
        remove(work.c_str());
        remove(saved.c_str());
        remove(scenario.c_str());
    }
    orderOfBattleServices = {};
    battleGroundServices = {};
    gameOptions = nullptr;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: make_seeds DIR\n");
        return 2;
    }
    mkdir(argv[1], 0755);
    root = std::filesystem::absolute(argv[1]).string();

    std::string text = "The Army of the Potomac crossed the river at dawn; the Army of the Potomac waited.";
    std::vector<uint8_t> lz;
    bytes::appendLe16(lz, uint32_t(text.size()));
    std::vector<uint8_t> packed = lzhufEncode(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    lz.insert(lz.end(), packed.begin(), packed.end());
    put("fuzz_lzhuf", "seed-text", lz);

    kit::SpriteSource raw, squeezed;
    raw.width = squeezed.width = 12;
    raw.height = squeezed.height = 9;
    raw.pixels = squeezed.pixels = picture(12, 9);
    raw.hotSpotX = 3;
    squeezed.compress = true;
    put("fuzz_sprite_library", "seed-two", kit::writeSpriteLibrary({raw, squeezed}));

    kit::FontSource font;
    font.height = 5;
    font.first = 'A';
    font.glyphs.push_back(kit::glyphFromRows({".#.", "#.#", "###", "#.#", "#.#"}));
    font.glyphs.push_back(kit::glyphFromRows({"##.", "#.#", "##.", "#.#", "##."}));
    font.glyphs.push_back(kit::glyphFromRows({"#...#", "##.##", "#.#.#", "#...#", "#...#"}));
    put("fuzz_font", "seed-three", kit::writeFont(font));

    kit::LbmPicture lbm;
    lbm.width = 16;
    lbm.height = 8;
    lbm.pixels = picture(16, 8);
    lbm.palette.assign(768, 0);
    for (int i = 0; i < 768; ++i) lbm.palette[i] = uint8_t(i);
    put("fuzz_lbm", "seed-byterun", kit::writeLbm(lbm));
    lbm.compression = 0;
    lbm.width = 15;   // odd rows are padded
    lbm.pixels = picture(15, 8);
    put("fuzz_lbm", "seed-plain", kit::writeLbm(lbm));

    uint8_t palette[768];
    for (int i = 0; i < 768; ++i) palette[i] = uint8_t(i * 3);
    std::vector<std::vector<uint8_t>> frames = {picture(20, 12), picture(20, 12), picture(20, 12)};
    frames[1][5] = 200;
    frames[2][100] = 17;
    kit::FlicOptions options;
    put("fuzz_flic", "seed-flc", kit::makeAnimation(frames, 20, 12, palette, options));
    options.packed = true;
    put("fuzz_flic", "seed-flc-packed", kit::makeAnimation(frames, 20, 12, palette, options));
    options.flc = false;
    options.packed = false;
    options.sixBitPalette = true;
    put("fuzz_flic", "seed-fli", kit::makeAnimation(frames, 20, 12, palette, options));

    std::vector<uint8_t> install = buildInstallFile("C:\\QUILLFEN", "ENG");
    std::vector<uint8_t> language = buildLanguageFile(
        {{0, "Yes"}, {1, "No"}, {texts::MissingFile, "Please insert %s"}, {texts::MissingFileButtons, "Retry|Cancel"}});
    std::vector<uint8_t> both;
    bytes::appendLe16(both, uint32_t(install.size()));
    both.insert(both.end(), install.begin(), install.end());
    both.insert(both.end(), language.begin(), language.end());
    put("fuzz_language", "seed-install-and-texts", both);

    // The chunk file is written by the game's own writer, then read back as bytes.
    std::string chunkPath = root + "/seed.chk";
    {
        ChunkWriter writer(chunkPath.c_str(), 3, "Seed file", 0, 4);
        writer.beginChunk(0x47414D45);   // "GAME"
        uint8_t record[6] = {1, 2, 3, 4, 5, 6};
        writer.write(record, sizeof record);
        writer.writeString("Shiloh");
        writer.endChunk();
        writer.close();
    }
    FILE* f = fopen(chunkPath.c_str(), "rb");
    if (!f) return 1;
    std::vector<uint8_t> bytes;
    int c;
    while ((c = fgetc(f)) != EOF) bytes.push_back(uint8_t(c));
    fclose(f);
    remove(chunkPath.c_str());
    bytes.push_back(0);   // the target reads its mode from the last byte
    put("fuzz_chunk_file", "seed-game", bytes);
    // Link receiver: op sequences (see fuzz_link_receiver.cpp): a screen result and a sync
    // pump; a scenario name for a waiting "FileSelect"; a master's choice answered present.
    put("fuzz_link_receiver", "seed-result", {0, 0, 9, 1, 4, 4, 0, 0, 0, 0, 2, 1});
    {
        std::vector<uint8_t> seed = {1, 0, 30, 1, 4, 15};
        for (char ch : std::string("gamedata\\x.btl")) seed.push_back(uint8_t(ch));
        seed.push_back(0);
        seed.insert(seed.end(), {2, 0});
        put("fuzz_link_receiver", "seed-file-chosen", seed);
    }
    put("fuzz_link_receiver", "seed-master-choice", {2, 0, 31, 1, 4, 0, 3, 0});
    // The settings file as the game writes it, then with the other line ends an editor leaves.
    {
        std::string dir = root + "/settings";
        mkdir(dir.c_str(), 0755);
        std::string ini = dir + "/qfn.ini";
        ConfigFile config(ini.c_str());
        int errors = config.setBool("Sound", true);
        errors |= config.setBool("Music", false);
        errors |= config.setValue("Realism", "1,2,3,4,0,1,2,3,4");
        errors |= config.setInt("CommPort", 2);
        errors |= config.setValue("Phone", "");
        if (errors) return 1;
        std::string text = readText(ini);
        remove(ini.c_str());
        remove((ini + ".lock").c_str());
        rmdir(dir.c_str());
        put("fuzz_config_file", "seed-lf", bytesOf(text));
        put("fuzz_config_file", "seed-cr", bytesOf(withLineEnds(text, "\r")));
        put("fuzz_config_file", "seed-crlf", bytesOf(withLineEnds(text, "\r\n")));
    }
    // The sound set-up file as the set-up program writes it.
    put("fuzz_sound_setup", "seed-mixer",
        bytesOf("[SoundCard]\nID=6\nVERSION=4.05\nNAME=Sound Blaster 16\nI/O=0220\nIRQ=5\nDMA=1\n"
                "MINRATE=5000\nMAXRATE=44100\nSTEREO=1\nMIXER=0\nSAMPLESIZE=2\nEXTRA=5,0,0,0,0,0,0,0\n"
                "RATE=22050\nQUALITY=1\n"));
    // Network packets (see fuzz_ipx_link.cpp): from the peer, with the driver's length; the
    // IPX header, then the link's data: a whole message, an acknowledgement, two halves.
    {
        auto packet = [](uint8_t type, uint32_t sequence, uint8_t ack, uint8_t part, std::vector<uint8_t> payload) {
            std::vector<uint8_t> p(1 + 30, 0);
            p[1 + 5] = 4;
            for (char ch : std::string("MRK_00")) p.push_back(uint8_t(ch));
            for (int k = 0; k < 4; ++k) p.push_back(uint8_t(sequence >> (8 * k)));
            p.push_back(ack);
            p.push_back(type);
            p.push_back(uint8_t(payload.size()));
            p.push_back(uint8_t(payload.size() >> 8));
            p.push_back(part);
            p.insert(p.end(), payload.begin(), payload.end());
            return p;
        };
        put("fuzz_ipx_link", "seed-screen-result", packet(9, 0, 1, 0, {0, 0, 0, 0}));
        put("fuzz_ipx_link", "seed-ack", packet(2, 0, 0, 0, {}));
        std::vector<uint8_t> name(60, 'n');
        name.back() = 0;
        put("fuzz_ipx_link", "seed-first-half", packet(29, 1, 1, 1, std::vector<uint8_t>(name.begin(), name.begin() + 53)));
        put("fuzz_ipx_link", "seed-second-half", packet(29, 1, 1, 2, std::vector<uint8_t>(name.begin() + 53, name.end())));
    }
    // Reorganisation (see fuzz_reorganisation.cpp): a regiment moved to another brigade of its
    // side, a pool regiment raised under the root, a new formation under the root, recalls, the
    // day's upkeep, and a raw reference that names nothing.
    put("fuzz_reorganisation", "seed-moves",
        {0, 0, 0x85, 0x8C, 0, 0x80, 0x80, 2, 0x80, 0x81, 4, 0x81, 5, 0x82, 6, 0, 0x7F, 0xFE, 0xFF, 0xFF, 0x7F, 0x86});
    put("fuzz_reorganisation", "seed-battle", {1, 7, 0x13, 0x90, 0x14, 0xA0, 0x17, 0x0B, 0xB4});
    // Battle messages (see fuzz_battle_messages.cpp): an army of each side ordered forward by
    // its own player, a clock step, a recall, passes between; then a type out of range.
    put("fuzz_battle_messages", "seed-orders",
        {0, 0x18, 0x81, 1, 0x00, 0x40, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x03, 20, 0x1C, 0xB0, 2,
         0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x05, 0x10, 0x27, 0x00, 0x00, 0x4A, 0x81, 0x03, 50,
         0x03, 50, 0x18, 0x85, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x03, 10});
    // WAV reader and module loader.
    put("fuzz_wav", "seed-8bit", kit::writeWav8(11025, {128, 200, 40, 128}));
    put("fuzz_wav", "seed-16bit-stereo", kit::writeWav16(22050, 2, {0, 100, -100, 32767, -32768, 5}));
    put("fuzz_module", "seed-song",
        kit::writeModule(kit::compileMelody("title seed\ntempo 200\nbar 8\n"
                                            "melody fife 200 0\nc4:2 e4:2 g4:4 |\n"
                                            "chords\n| C |\nbass bass 150 0\ndrums march 100\n")));
    // Campaign terrain: an odd width with runs, literals and two rows sharing their bytes.
    {
        std::vector<uint8_t> codes(9 * 5);
        for (size_t i = 0; i < codes.size(); ++i) codes[i] = uint8_t(i / 9 == 2 ? 4 : i % 16);
        for (size_t x = 0; x < 9; ++x) codes[4 * 9 + x] = codes[x];
        put("fuzz_terrain", "seed-grid", kit::writeTerrainFile(kit::encodeTerrain(9, 5, codes)));
    }
    // Battlefields: generated fields as the finest level, with points across and off them.
    for (uint8_t code : {7, 8}) {
        Terrain terrain;
        SceneryGrid objects;
        Random random;
        random.seed(1861);
        uint8_t window[9];
        std::fill(window, window + 9, code);
        terrain.generate(window, random, objects);
        std::vector<uint8_t> seed = {uint8_t(code == 7 ? 1 | 4 : 0), 128, 0};
        const int32_t points[8] = {-400000, -400000, 400000, 400000, 0, 0, 600000, -20000};
        for (int32_t v : points) bytes::appendLe32(seed, uint32_t(v));
        seed.insert(seed.end(), terrain.finest().heights().begin(), terrain.finest().heights().end());
        seed.insert(seed.end(), terrain.finest().tiles().begin(), terrain.finest().tiles().end());
        put("fuzz_battlefield", code == 7 ? "seed-open" : "seed-mountains", seed);
        // The same field in the 3-D view: near and looking east, and from afar with the focus
        // off the field, through the low-memory depth buffer.
        for (const bool near : {true, false}) {
            std::vector<uint8_t> view = {uint8_t(near ? 0 : 0x84)};
            bytes::appendLe16(view, near ? 0x4000 : 0x8000);
            bytes::appendLe16(view, 0x1555);
            bytes::appendLe32(view, uint32_t(near ? 1200 : 90000));
            bytes::appendLe32(view, uint32_t(near ? -300 : -90000));
            for (int16_t v : {243, 156, 10, 300, 480, 60, -5, 400}) bytes::appendLe16(view, uint16_t(v));
            view.insert(view.end(), terrain.finest().heights().begin(), terrain.finest().heights().end());
            view.insert(view.end(), terrain.finest().tiles().begin(), terrain.finest().tiles().end());
            put("fuzz_battle_view", std::string(code == 7 ? "seed-open" : "seed-mountains") + (near ? "-near" : "-far"), view);
        }
    }
    // The encyclopedia: an index with headers, entries and a doubled keyword, and a page file
    // with every kind of mark-up.
    {
        std::string page = "~hRobert Anderson~^of Kentucky~\n~jMajor~\nHe held ~bFort Sumter~, see @Lee@ and "
                           "@Nowhere@.\n\n~sA single line~\n~HIn the text~\n~x3Gun\nShot\nRange~\n~c1 Napoleon "
                           "~c2 12 lb ~c3 1600\n~sRifles~\n~c1 *Parrott ~c2\n10 lb ~c3 1900\n~x\n~tTab~#forced\n";
        auto entry = [&](const char* keyword, uint16_t media, const char* second) {
            kit::BookPage p;
            p.keyword = keyword;
            p.text = page;
            p.media = media;
            p.keyword2 = second;
            return p;
        };
        kit::BookSection biographies, battles;
        biographies.letter = '2';
        biographies.file = "biotxt";
        biographies.title = "Anderson";
        biographies.page0 = page;
        biographies.pages = {entry("Lee", 2, ""), entry("Grant", 0, "Ulysses")};
        battles.letter = '4';
        battles.file = "battles";
        battles.title = "Battles";
        battles.page0 = page;
        battles.pages = {entry("Shiloh", 0, "")};
        kit::Book book = kit::buildBook({biographies, battles});
        put("fuzz_encyclopedia_index", "seed-two-sections", book.index);
        put("fuzz_encyclopedia_page", "seed-biographies", book.files["biotxt"]);
    }
    mapBitmapSeeds();
    try {
        campaignSeeds();
        battleFileSeeds();
    } catch (const Error& e) {
        fprintf(stderr, "make_seeds: %s\n", e.message() ? e.message() : "error");
        return 1;
    }
    return 0;
}

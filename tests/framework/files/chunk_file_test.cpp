#include "framework/files/chunk_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/error.h"
#include "framework/files/language.h"
#include "tests/framework/error_of.h"
#include "tests/framework/work_dir_guard.h"
#include "tests/support/file_size_limit.h"
#include "tools/kit/files/language_writer.h"
#include "data/texts/names.h"

namespace {

namespace fs = std::filesystem;

struct Time {
    uint16_t day;
    uint32_t timeOfDay;
};
struct MapPoint {
    int32_t x, y;
};
struct FieldPoint {
    int32_t x, z;
};

// The files a rewrite of the name made beside it (temporary files and its lock) and left.
int temporaryFilesOf(const std::string& name) {
    int n = 0;
    for (const auto& entry : fs::directory_iterator(".")) {
        const std::string file = entry.path().filename().string();
        if (file.rfind(name + ".tmp", 0) == 0 || file == name + ".lock") ++n;
    }
    return n;
}

std::vector<uint8_t> readAll(const std::string& path) {
    std::vector<uint8_t> bytes;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return bytes;
    int c;
    while ((c = fgetc(f)) != EOF) bytes.push_back(uint8_t(c));
    fclose(f);
    return bytes;
}

class ChunkFiles : public ::testing::Test {
protected:
    void SetUp() override {
        resetLanguageForTest();
        fs::create_directories("dbdata");
        ASSERT_TRUE(writeHostFile("dbdata/language.ENG", buildLanguageFile({{texts::ReadingNotice, "Reading"},
                                                                            {texts::WritingNotice, "Writing"}})));
        setDataFileRetryHook([](const char*, const char*) { return 1; });
    }
    void TearDown() override {
        setChunkFileNotice(nullptr);
        setDataFileRetryHook(nullptr);
        resetLanguageForTest();
    }

    // Three chunks in a directory of eight.
    static void writeSample(const char* name, uint8_t type = SavedCampaignFile) {
        ChunkWriter w(name, type, "Saved Campaign", 0x1234, 8);
        w.beginChunk(fourCC('G', 'A', 'M', 'E'));
        uint8_t time[GameTimeBytes];
        writeGameTime(time, Time{467, 2520000});
        w.write(time, sizeof time);
        w.writeString("Army of the Potomac");
        w.writeString("");
        w.writeString(nullptr);
        w.endChunk();
        w.beginChunk(fourCC('E', 'M', 'P', 'T'));
        w.endChunk();
        w.beginChunk(fourCC('P', 'O', 'S', 'N'));
        uint8_t point[MapPointBytes];
        writeMapPoint(point, MapPoint{-1, 0x7FFFFFFF});
        w.write(point, sizeof point);
        w.endChunk();
        w.close();
    }

    WorkDirGuard dir_;
};

TEST_F(ChunkFiles, WriteAndReadBack) {
    writeSample("save1.sav");
    std::vector<uint8_t> bytes = readAll("save1.sav");
    ASSERT_GE(bytes.size(), 44u + 8 * 12);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "TKXP");
    EXPECT_EQ(bytes::le16(&bytes[4]), 1);
    EXPECT_EQ(bytes::le16(&bytes[10]), 8);
    for (int i = 3; i < 8; ++i)
        for (int k = 0; k < 12; ++k) EXPECT_EQ(bytes[44 + 12 * i + k], 0) << "entry " << i;
    EXPECT_EQ(std::string(bytes.begin() + 44, bytes.begin() + 48), "EMAG");  // GAME, stored low byte first
    EXPECT_EQ(bytes::le32(&bytes[48]), 44u + 8 * 12);

    ChunkReader r("save1.sav", SavedCampaignFile);
    EXPECT_EQ(r.fileType(), SavedCampaignFile);
    EXPECT_EQ(r.flags(), 0x1234);
    EXPECT_STREQ(r.description(), "Saved Campaign");
    EXPECT_EQ(r.directoryCount(), 8);

    EXPECT_EQ(r.findChunk(fourCC('P', 'O', 'S', 'N')), 0);
    uint8_t point[MapPointBytes];
    r.read(point, sizeof point);
    MapPoint p{};
    readMapPoint(point, p);
    EXPECT_EQ(p.x, -1);
    EXPECT_EQ(p.y, 0x7FFFFFFF);

    r.findChunk(fourCC('G', 'A', 'M', 'E'));
    uint8_t time[GameTimeBytes];
    r.read(time, sizeof time);
    Time t{};
    readGameTime(time, t);
    EXPECT_EQ(t.day, 467);
    EXPECT_EQ(t.timeOfDay, 2520000u);
    std::unique_ptr<char[]> name(r.readString());
    EXPECT_STREQ(name.get(), "Army of the Potomac");
    EXPECT_EQ(r.readString(), nullptr);
    EXPECT_EQ(r.readString(), nullptr);

    r.findChunk(fourCC('E', 'M', 'P', 'T'));
    EXPECT_EQ(r.directoryEntry(1).length, 0u);
    r.read(time, 0);  // nothing to read is no failure
    EXPECT_TRUE(r.isGood());

    EXPECT_EQ(errorOf([&] { r.findChunk(fourCC('B', 'A', 'T', 'L')); }), "There is no chunk of type 'BATL'");
}

TEST_F(ChunkFiles, CapacityIsTheLimit) {
    ChunkWriter w("full.sav", SavedBattleFile, "Saved Battle", 0, 8);
    for (int i = 0; i < 8; ++i) {
        w.beginChunk(fourCC('C', 'K', '0', char('0' + i)));
        w.endChunk();
    }
    EXPECT_EQ(errorOf([&] { w.beginChunk(fourCC('N', 'I', 'N', 'E')); }), "Chunk File Error");
    EXPECT_FALSE(w.isGood());
    EXPECT_EQ(errorOf([&] { w.close(); }), "Chunk File Error");
    EXPECT_FALSE(fs::exists("full.sav"));
    EXPECT_FALSE(fs::exists("full.sav.tmp"));
}

TEST_F(ChunkFiles, HeaderChecks) {
    writeSample("battle.sav", SavedBattleFile);
    EXPECT_EQ(errorOf([] { ChunkReader("battle.sav", SavedCampaignFile); }), "battle.sav is wrong type (4 instead of 2)");
    EXPECT_NO_THROW(ChunkReader("battle.sav", AnyChunkFile));

    std::vector<uint8_t> bytes = readAll("battle.sav");
    bytes[0] = 'X';
    ASSERT_TRUE(writeHostFile("bad.sav", bytes));
    EXPECT_EQ(errorOf([] { ChunkReader("bad.sav", 0); }), "bad.sav is not an PXKT file");

    bytes = readAll("battle.sav");
    bytes::putLe16(&bytes[10], 0);
    ASSERT_TRUE(writeHostFile("empty.sav", bytes));
    EXPECT_EQ(errorOf([] { ChunkReader("empty.sav", 0); }), "empty.sav has no chunks");

    // A missing file is asked for like any data file; giving up names it.
    EXPECT_NE(errorOf([] { ChunkReader("gone.sav", 0); }).find("Unable to find the file\r\ngone.sav"),
              std::string::npos);
}

TEST_F(ChunkFiles, DescriptionOfExactly32Characters) {
    const char* text = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345";  // 32
    {
        ChunkWriter w("d.sav", 1, text, 0, 1);
        w.beginChunk(1);
        w.endChunk();
        w.close();
    }
    EXPECT_STREQ(ChunkReader("d.sav", 1).description(), text);
    {
        ChunkWriter w("e.sav", 1, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", 0, 1);
        w.beginChunk(1);
        w.endChunk();
        w.close();
    }
    EXPECT_STREQ(ChunkReader("e.sav", 1).description(), text);
}

TEST_F(ChunkFiles, OldHeaderForm) {
    // Magic, 16 characters of description, flags, count, then the directory at 24.
    std::vector<uint8_t> bytes(24 + 12 + 3, 0);
    bytes::putLe32(&bytes[0], ChunkFileMagic);
    memcpy(&bytes[4], "Old Campaign....", 16);
    bytes::putLe16(&bytes[20], 0x0042);
    bytes::putLe16(&bytes[22], 1);
    bytes::putLe32(&bytes[24], fourCC('D', 'A', 'T', 'A'));
    bytes::putLe32(&bytes[28], 36);
    bytes::putLe32(&bytes[32], 3);
    memcpy(&bytes[36], "abc", 3);
    ASSERT_TRUE(writeHostFile("old.cam", bytes));  // 39 bytes: shorter than a current header

    ChunkReader r("old.cam", CampaignScenarioFile);
    EXPECT_EQ(r.fileType(), CampaignScenarioFile);
    EXPECT_EQ(r.flags(), 0x42);
    EXPECT_STREQ(r.description(), "Old Campaign....");
    r.findChunk(fourCC('D', 'A', 'T', 'A'));
    char text[3];
    r.read(text, 3);
    EXPECT_EQ(std::string(text, 3), "abc");
}

TEST_F(ChunkFiles, TruncatedFilesGiveChunkFileError) {
    writeSample("whole.sav");
    std::vector<uint8_t> bytes = readAll("whole.sav");
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        ASSERT_TRUE(writeHostFile("cut.sav", std::vector<uint8_t>(bytes.begin(), bytes.begin() + long(cut))));
        std::string error = errorOf([] {
            ChunkReader r("cut.sav", 0);
            r.findChunk(fourCC('G', 'A', 'M', 'E'));
            uint8_t buffer[64];
            r.read(buffer, GameTimeBytes);
            delete[] r.readString();
            r.findChunk(fourCC('P', 'O', 'S', 'N'));
            r.read(buffer, MapPointBytes);
        });
        EXPECT_EQ(error, "Chunk File Error") << "cut at " << cut;
    }
}

TEST_F(ChunkFiles, ErrorClosesTheFileAndLaterCallsDoNothing) {
    writeSample("s.sav");
    ChunkReader r("s.sav", 0);
    r.findChunk(fourCC('P', 'O', 'S', 'N'));
    uint8_t buffer[16];
    EXPECT_EQ(errorOf([&] { r.read(buffer, 16); }), "Chunk File Error");
    EXPECT_FALSE(r.isGood());
    r.read(buffer, 16);
    r.seek(0);
    EXPECT_EQ(r.readString(), nullptr);
    EXPECT_EQ(r.findChunk(fourCC('G', 'A', 'M', 'E')), 1);
}

TEST_F(ChunkFiles, FailedSaveKeepsThePreviousFile) {
    writeSample("keep.sav");
    std::vector<uint8_t> before = readAll("keep.sav");
    try {
        ChunkWriter w("keep.sav", SavedCampaignFile, "Saved Campaign", 0, 4);
        w.beginChunk(fourCC('G', 'A', 'M', 'E'));
        w.write("half", 4);
        throw std::runtime_error("the world writer failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(readAll("keep.sav"), before);
    EXPECT_EQ(temporaryFilesOf("keep.sav"), 0);

    // A writer that cannot even be created leaves the old file alone too: its header and
    // directory do not fit on the disk.
    writeSample("keep2.sav");
    before = readAll("keep2.sav");
    {
        FileSizeLimit full(1000);
        EXPECT_EQ(errorOf([] { ChunkWriter("keep2.sav", 2, "", 0, 4000); }), "Chunk File Error (File too large)");
    }
    EXPECT_EQ(readAll("keep2.sav"), before);
    EXPECT_EQ(temporaryFilesOf("keep2.sav"), 0);
}

// The disk fills up on the way: the error says so, the old file is whole, nothing is left of
// the new one. A save killed on the way leaves its temporary file, which the next save of
// that name removes.
TEST_F(ChunkFiles, AFullDiskFailsTheSaveWithItsReasonAndTheOldFileStays) {
    writeSample("full.sav");
    const std::vector<uint8_t> before = readAll("full.sav");
    const std::vector<uint8_t> big(20000, 7);
    std::string error;
    {
        FileSizeLimit full(4096);
        ChunkWriter w("full.sav", SavedCampaignFile, "Saved Campaign", 0, 4);
        error = errorOf([&] {
            w.beginChunk(fourCC('B', 'I', 'G', ' '));
            w.write(big.data(), uint32_t(big.size()));
            w.endChunk();
            w.close();
        });
    }
    EXPECT_EQ(error, "Chunk File Error (File too large)");
    EXPECT_EQ(readAll("full.sav"), before);
    EXPECT_EQ(temporaryFilesOf("full.sav"), 0);

    ASSERT_TRUE(writeHostFile("full.sav.tmp-Ab12Cd", {1, 2, 3}));
    writeSample("full.sav");
    EXPECT_EQ(temporaryFilesOf("full.sav"), 0);
    ChunkReader r("full.sav", SavedCampaignFile);
    EXPECT_EQ(r.directoryCount(), 8);
}

TEST_F(ChunkFiles, AFailedWriteLeavesNoTemporaryFileWhereverItIsCaught) {
    // A second chunk in a directory of one fails the write.
    auto overfill = [](ChunkWriter& w) {
        w.beginChunk(fourCC('O', 'N', 'E', ' '));
        w.endChunk();
        w.beginChunk(fourCC('T', 'W', 'O', ' '));
    };
    // The error leaves the writer's scope ...
    EXPECT_EQ(errorOf([&] {
                  ChunkWriter w("out.sav", SavedBattleFile, "Saved Battle", 0, 1);
                  overfill(w);
              }),
              "Chunk File Error");
    // ... or is caught while the writer still exists, which then ends without close().
    std::string caught;
    {
        ChunkWriter w("in.sav", SavedBattleFile, "Saved Battle", 0, 1);
        caught = errorOf([&] { overfill(w); });
    }
    EXPECT_EQ(caught, "Chunk File Error");
    for (const char* name : {"out.sav", "in.sav"}) {
        EXPECT_EQ(temporaryFilesOf(name), 0) << name;
        EXPECT_FALSE(fs::exists(name)) << name;
    }
    // A file that only looks like a temporary file (that of an empty name) is not touched.
    ASSERT_TRUE(writeHostFile(".tmp", {1, 2, 3}));
    EXPECT_EQ(errorOf([] { ChunkWriter("", SavedBattleFile, "", 0, 1); }), "Chunk File Error");
    EXPECT_TRUE(fs::exists(".tmp"));
}

TEST_F(ChunkFiles, DestructorFinishesAnUnclosedWriter) {
    {
        ChunkWriter w("late.sav", TemporaryCampaignFile, "Temporary Campaign", 0, 2);
        w.beginChunk(fourCC('W', 'R', 'L', 'D'));
        w.write("x", 1);
        w.endChunk();
    }
    ChunkReader r("late.sav", TemporaryCampaignFile);
    r.findChunk(fourCC('W', 'R', 'L', 'D'));
    EXPECT_EQ(r.directoryEntry(0).length, 1u);
}

TEST_F(ChunkFiles, WriterIntoMissingDirectoryFails) {
    EXPECT_EQ(errorOf([] { ChunkWriter("nowhere\\x.sav", 2, "", 0, 4); }), "Chunk File Error (No such file or directory)");
}

std::vector<std::string> notices;

TEST_F(ChunkFiles, BusyNoticeWhileOpen) {
    static const ChunkFileNotice hooks = {
        [](const char* text) -> void* {
            notices.push_back(std::string("show ") + text);
            return &notices;
        },
        [](void* popup) {
            EXPECT_EQ(popup, &notices);
            notices.push_back("hide");
        },
    };
    notices.clear();
    setChunkFileNotice(&hooks);
    writeSample("n.sav");
    { ChunkReader r("n.sav", 0); }
    EXPECT_EQ(notices, (std::vector<std::string>{"show Writing", "hide", "show Reading", "hide"}));
}

TEST(FieldPackers, ExampleBytes) {
    uint8_t b[8];
    writeGameTime(b, Time{467, 2520000});
    EXPECT_EQ(std::vector<uint8_t>(b, b + 6), (std::vector<uint8_t>{0xD3, 0x01, 0xC0, 0x73, 0x26, 0x00}));

    writeBattlePoint(b, FieldPoint{-491520, 491520});
    EXPECT_EQ(std::vector<uint8_t>(b, b + 8), (std::vector<uint8_t>{0x00, 0x80, 0xF8, 0xFF, 0x00, 0x80, 0x07, 0x00}));
    FieldPoint f{};
    readBattlePoint(b, f);
    EXPECT_EQ(f.x, -491520);
    EXPECT_EQ(f.z, 491520);
    MapPoint p{};
    readBattlePoint(b, p);
    EXPECT_EQ(p.y, 491520);

    bytes::putLe16(b + 1, 0xBEEF);
    EXPECT_EQ(b[1], 0xEF);
    EXPECT_EQ(bytes::le16(b + 1), 0xBEEF);
    bytes::putLe32(b + 3, 0xDEADBEEF);
    EXPECT_EQ(bytes::le32(b + 3), 0xDEADBEEFu);
    EXPECT_EQ(fourCC('B', 'A', 'T', 'L'), 0x4241544Cu);
}

} // namespace

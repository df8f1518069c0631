#include "tools/kit/files/chunk_dump.h"

#include <gtest/gtest.h>

#include <cstring>

#include "framework/files/chunk_file.h"

namespace {

std::vector<uint8_t> sampleFile() {
    std::vector<uint8_t> b(44 + 3 * 12 + 5, 0);
    bytes::putLe32(&b[0], ChunkFileMagic);
    bytes::putLe16(&b[4], 1);
    bytes::putLe16(&b[6], 5);
    bytes::putLe16(&b[8], 0x0003);
    bytes::putLe16(&b[10], 3);
    memcpy(&b[12], "Campaign Battle", 15);
    bytes::putLe32(&b[44], fourCC('G', 'A', 'M', 'E'));
    bytes::putLe32(&b[48], 80);
    bytes::putLe32(&b[52], 2);
    bytes::putLe32(&b[56], fourCC('B', 'A', 'T', 'L'));
    bytes::putLe32(&b[60], 82);
    bytes::putLe32(&b[64], 3);
    return b;
}

TEST(ChunkDump, ListsHeaderAndDirectory) {
    bool ok = false;
    std::string text = describeChunkFile(sampleFile(), &ok);
    EXPECT_TRUE(ok) << text;
    EXPECT_EQ(text,
              "form: current (44-byte header)\n"
              "version: 1\n"
              "type: 5\n"
              "flags: 0x0003\n"
              "description: \"Campaign Battle\"\n"
              "directory: 3 entries\n"
              "  0  GAME  offset 80  length 2\n"
              "  1  BATL  offset 82  length 3\n"
              "  2  (unused)\n"
              "file size: 85\n");
}

TEST(ChunkDump, ReportsDamage) {
    std::vector<uint8_t> file = sampleFile();
    file.resize(70);
    bool ok = true;
    std::string text = describeChunkFile(file, &ok);
    EXPECT_FALSE(ok);
    EXPECT_NE(text.find("directory truncated at entry 2"), std::string::npos) << text;

    file = sampleFile();
    file.resize(84);
    EXPECT_NE(describeChunkFile(file, &ok).find("BATL  offset 82  length 3  (beyond the end of the file)"),
              std::string::npos);
    EXPECT_FALSE(ok);

    EXPECT_EQ(describeChunkFile({'T', 'K'}, &ok), "not a chunk file (no PXKT magic)\n");
    EXPECT_FALSE(ok);
}

} // namespace

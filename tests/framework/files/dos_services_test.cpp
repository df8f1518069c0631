#include "framework/files/dos_services.h"

#include <gtest/gtest.h>

#include "platform/machine.h"

namespace {

class DosServicesTest : public ::testing::Test {
protected:
    void SetUp() override { platform::resetHeadless(); }
};

TEST_F(DosServicesTest, InstallsBreakAndCriticalErrorHandlers) {
    installDosHandlers();
    EXPECT_TRUE(platform::breakIgnored());
}

TEST_F(DosServicesTest, AllocatesWholeParagraphsOfConventionalMemory) {
    uint16_t first = 0, second = 0;
    uint32_t a = dosAlloc(17, first);  // two paragraphs
    uint32_t b = dosAlloc(16, second);
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    EXPECT_NE(first, 0);
    EXPECT_NE(second, first);
    EXPECT_EQ(a % 16, 0u);
    EXPECT_EQ(b, a + 32);
    EXPECT_NE(platform::mapLinear(a, 32, true), nullptr);

    dosFree(first);
    uint16_t again = 0;
    EXPECT_EQ(dosAlloc(32, again), a);  // the freed block is used again
    dosFree(again);
    dosFree(second);
}

TEST_F(DosServicesTest, RefusedRequestsGiveZeroAndSelectorZero) {
    const uint32_t sizes[] = {0, 700000, 0x100000, 0xFFFFFFFF};
    for (uint32_t size : sizes) {
        uint16_t selector = 0x1234;
        EXPECT_EQ(dosAlloc(size, selector), 0u) << size;
        EXPECT_EQ(selector, 0) << size;
    }
}

} // namespace

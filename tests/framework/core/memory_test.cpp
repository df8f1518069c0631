#include "framework/core/memory.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/core/error.h"
#include "tests/framework/work_dir_guard.h"

namespace {

// Requests of this size are refused by the heap while a test's hook is in; nothing else
// in the test program asks for exactly this much.
constexpr size_t RefusedSize = 987653;

int heapRefusalsLeft = 0;
std::vector<std::string> calls;

struct alignas(64) Wide {
    char bytes[64 * 1001];
};

bool refuseMarkedSize(size_t size) {
    if ((size != RefusedSize && size != sizeof(Wide)) || heapRefusalsLeft == 0) return false;
    if (heapRefusalsLeft > 0) --heapRefusalsLeft;
    return true;
}

bool firstHandler(uint32_t size) {
    calls.push_back("first:" + std::to_string(size));
    return false;
}
bool secondHandler(uint32_t) {
    calls.push_back("second");
    return true;
}
bool thirdHandler(uint32_t) {
    calls.push_back("third");
    return true;
}

// Keeps the compiler from dropping an allocation whose result is otherwise unused.
void* volatile sink;

class MemoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        calls.clear();
        heapRefusalsLeft = 0;
        Error::resetReportedForTest();
        setHeapFailureHookForTest(refuseMarkedSize);
    }
    void TearDown() override {
        setHeapFailureHookForTest(nullptr);
        removeOutOfMemoryHandler(&first_);
        removeOutOfMemoryHandler(&second_);
        removeOutOfMemoryHandler(&third_);
        Error::resetReportedForTest();
    }
    // Registered third, second, first: the chain runs newest first.
    void registerAll() {
        addOutOfMemoryHandler(&third_);
        addOutOfMemoryHandler(&second_);
        addOutOfMemoryHandler(&first_);
    }
    WorkDirGuard workDir_;  // the error report lands here
    OutOfMemoryHandler first_{firstHandler, nullptr};
    OutOfMemoryHandler second_{secondHandler, nullptr};
    OutOfMemoryHandler third_{thirdHandler, nullptr};
};

TEST_F(MemoryTest, FailedRequestRunsHandlersUntilOneFreesThenRetries) {
    registerAll();
    heapRefusalsLeft = 1;
    char* block = new char[RefusedSize];
    sink = block;
    EXPECT_EQ(calls, (std::vector<std::string>{"first:987653", "second"}));
    delete[] block;
}

TEST_F(MemoryTest, RetriesAsLongAsHandlersFreeSomething) {
    registerAll();
    heapRefusalsLeft = 3;
    void* block = ::operator new(RefusedSize);
    sink = block;
    EXPECT_EQ(calls.size(), 6u);  // three passes of first + second
    ::operator delete(block);
}

TEST_F(MemoryTest, NothingFreedThrowsOutOfMemory) {
    heapRefusalsLeft = -1;  // refuse for ever
    try {
        sink = ::operator new(RefusedSize);
        FAIL() << "no exception";
    } catch (const Error& e) {
        ASSERT_NE(e.message(), nullptr);
        EXPECT_STREQ(e.message(), "Out of Memory!");
    }
    // Reported like any first error of a run.
    EXPECT_TRUE(Error::reported());
    std::ifstream report("qfn.bug");
    std::string text((std::istreambuf_iterator<char>(report)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("\nOut of Memory!\n"), std::string::npos) << text;

    // With handlers that free nothing the result is the same, after asking each once.
    addOutOfMemoryHandler(&first_);
    EXPECT_THROW(sink = ::operator new(RefusedSize), Error);
    EXPECT_EQ(calls.size(), 1u);
}

TEST_F(MemoryTest, NothrowFormReturnsNullInsteadOfThrowing) {
    heapRefusalsLeft = -1;
    void* block = ::operator new(RefusedSize, std::nothrow);
    sink = block;
    EXPECT_EQ(block, nullptr);
}

TEST_F(MemoryTest, OverAlignedObjectsUseTheSameChain) {
    Wide* wide = new Wide;
    sink = wide;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(wide) % 64, 0u);
    delete wide;

    registerAll();
    heapRefusalsLeft = 1;
    wide = new Wide;
    sink = wide;
    EXPECT_EQ(calls.size(), 2u);
    delete wide;

    removeOutOfMemoryHandler(&second_);
    removeOutOfMemoryHandler(&third_);
    heapRefusalsLeft = -1;
    EXPECT_THROW(sink = new Wide, Error);
}

TEST_F(MemoryTest, HandlerChainAddAndRemove) {
    EXPECT_FALSE(runOutOfMemoryHandlers(10));

    registerAll();
    EXPECT_TRUE(runOutOfMemoryHandlers(10));
    EXPECT_EQ(calls, (std::vector<std::string>{"first:10", "second"}));

    // Removing from the middle keeps the rest linked; removing again changes nothing.
    removeOutOfMemoryHandler(&second_);
    removeOutOfMemoryHandler(&second_);
    calls.clear();
    EXPECT_TRUE(runOutOfMemoryHandlers(10));
    EXPECT_EQ(calls, (std::vector<std::string>{"first:10", "third"}));

    removeOutOfMemoryHandler(&third_);
    removeOutOfMemoryHandler(&first_);
    EXPECT_FALSE(runOutOfMemoryHandlers(10));
}

TEST(ArenaTest, AllocatesContiguouslyUntilFullAndResets) {
    Arena arena(100);
    EXPECT_EQ(arena.remaining(), 100u);
    auto* a = static_cast<uint8_t*>(arena.allocate(60));
    auto* b = static_cast<uint8_t*>(arena.allocate(40));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, arena.base());
    EXPECT_EQ(b, a + 60);
    EXPECT_EQ(arena.remaining(), 0u);
    EXPECT_EQ(arena.allocate(1), nullptr);
    EXPECT_EQ(arena.allocate(0), a + 100);  // nothing requested, nothing refused

    arena.reset();
    EXPECT_EQ(arena.remaining(), 100u);
    EXPECT_EQ(arena.allocate(101), nullptr);
    EXPECT_EQ(arena.remaining(), 100u);
    EXPECT_EQ(arena.allocate(100), a);
}

TEST(StrDupTest, CopiesTextWithItsTerminator) {
    char* empty = strDup("");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty[0], '\0');
    delete[] empty;

    const char* text = "Quillfen";
    char* copy = strDup(text);
    EXPECT_NE(copy, text);
    EXPECT_STREQ(copy, text);
    delete[] copy;
}

} // namespace

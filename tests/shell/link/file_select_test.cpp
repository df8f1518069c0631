/*
 * Runs selectFile on two machines joined by a LinkPair, or on one machine with scripted prompts,
 * and checks that both sides end with the same answer. In the linked cases the master picks a name
 * in its requester, the peer looks for the file and answers FilePresent or FileMissing, and each
 * side reports what the other's answer means. Each side's files are seeded before the run. The
 * checks read back what each machine was asked and transmitted, and how long it took.
 */
#include "shell/link/file_select.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/host_paths.h"
#include "platform/machine.h"
#include "shell/options/game_options.h"
#include "shell/link/link.h"
#include "tests/shell/link/link_pair.h"

namespace {

// Makes a file under a directory; the name uses "/" between its parts.
void touch(const std::string& directory, const std::string& name, const char* content = "x") {
    // Creates missing parent directories first, so nested names such as "gamedata/B.btl" can be
    // seeded; the patterns passed to selectFile use "\\" instead.
    std::filesystem::path path = std::filesystem::path(directory) / name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << content;
}

// A caller's reading of the file: what a battle file's reader says of a damaged or missing one.
std::string readsWhole(const char* path) {
    // Used as the reader handed to selectFile. A good copy holds the single word "x" and gives "".
    // A file with other content gives "damaged", and one that does not open gives "no such file";
    // these strings end up in the unreadable output.
    std::ifstream in(platform::hostPath(path));
    if (!in) return "no such file";
    std::string content;
    in >> content;
    return content == "x" ? "" : "damaged";
}

// True if the machine's link ever transmitted a message of this type; transmit records every type
// it frames.
bool sent(const PairedMachine& m, uint8_t type) {
    return std::find(m.link->transmittedTypes.begin(), m.link->transmittedTypes.end(), type) !=
           m.link->transmittedTypes.end();
}

// A machine that has dropped back to one player with a local link.
bool lostToOnePlayer(PairedMachine& m) { return m.options.players == 1 && m.options.link->isLocal(); }

// One linked scenario. Each side's expected result and messages are compared against these fields.
struct LinkedCase {
    const char* what;
    const char* pattern;
    std::string choice;  // the master's pick, "" to cancel
    // Passed as selectFile's fourth argument. The cases show that with it false, a file only in
    // the install directory is not found there.
    bool also;
    std::vector<std::string> masterFiles, peerFiles, installFiles;
    bool ok;
    const char* answer;  // "present", "missing" or "" (the peer sends nothing)
    std::string peerName;  // the peer's buffer when ok; "@" is the install directory
    // What each machine's player is told of the other's side, and why its own copy did not
    // read (for its caller to say).
    std::vector<std::string> told[2] = {};
    std::string unreadable[2] = {};
    // Files that do not read (the reading refuses them), the master's and the peer's.
    std::vector<std::string> masterDamaged = {}, peerDamaged = {};
};

class LinkedFileSelect : public ::testing::TestWithParam<LinkedCase> {};

// Seeds the files, scripts the master's requester with the choice, then runs selectFile on both
// machines at once.
TEST_P(LinkedFileSelect, BothMachinesAgree) {
    const LinkedCase& c = GetParam();
    LinkPair pair;
    for (const std::string& f : c.masterFiles) touch(pair.machine(0).directory, f);
    for (const std::string& f : c.peerFiles) touch(pair.machine(1).directory, f);
    for (const std::string& f : c.installFiles) touch(pair.installDirectory(), f);
    for (const std::string& f : c.masterDamaged) touch(pair.machine(0).directory, f, "damaged");
    for (const std::string& f : c.peerDamaged) touch(pair.machine(1).directory, f, "damaged");
    pair.machine(0).fileChoices = {c.choice};
    char names[2][SelectFileNameSize];
    // Starts each result at the opposite of the expectation, so a side that never sets it fails
    // the check.
    bool ok[2] = {!c.ok, !c.ok};
    std::string unreadable[2];
    int32_t took[2] = {};
    // Captures side by value, since the closure outlives this call; everything else is shared by
    // reference.
    auto choose = [&](int side) {
        return [&, side] {
            const int32_t start = linkNow();
            ok[side] = selectFile(names[side], "Load", c.pattern, c.also, SelectFileNameSize, readsWhole, &unreadable[side]);
            // Measured in link ticks, so waiting on the real clock does not skew it.
            took[side] = linkNow() - start;
        };
    };
    pair.run(choose(0), choose(1));

    for (int side = 0; side < 2; ++side) {
        SCOPED_TRACE(side);
        PairedMachine& m = pair.machine(side);
        EXPECT_EQ(m.error, "");
        EXPECT_EQ(ok[side], c.ok);
        // Nobody waited long enough to be asked whether to stop: both passed the "FileSelect"
        // sync point, and each is told only what the other's answer means.
        std::vector<std::string> told = c.told[side];
        // Example: with choice "GAME1.sv2", "cannot open" becomes "The other player cannot open
        // GAME1.sv2.".
        for (std::string& t : told)
            if (t == "cannot open") t = "The other player cannot open " + c.choice + ".";
            else if (t == "no file") t = LinkTestEnvironment::PeerChoseNoFileNotice;
        EXPECT_EQ(m.asked, told);
        EXPECT_EQ(unreadable[side], c.unreadable[side]);
        // Staying under two seconds shows neither side waited long enough to be asked whether to
        // stop.
        EXPECT_LT(took[side], 2 * TicksPerSecond);
        EXPECT_EQ(m.options.players, 2);
    }
    // Only the master opens a requester; the peer shows one notice while it waits and hides it
    // once.
    EXPECT_EQ(pair.machine(0).requesterPatterns, std::vector<std::string>{c.pattern});
    EXPECT_TRUE(pair.machine(1).requesterPatterns.empty());
    EXPECT_EQ(pair.machine(1).notices.size(), 1u);
    EXPECT_EQ(pair.machine(1).noticesHidden, 1);
    // An answer of "" expects neither message from the peer.
    EXPECT_EQ(sent(pair.machine(1), FilePresent), std::string(c.answer) == "present");
    EXPECT_EQ(sent(pair.machine(1), FileMissing), std::string(c.answer) == "missing");
    if (c.ok) {
        EXPECT_STREQ(names[0], c.choice.c_str());
        std::string expected = c.peerName;
        // Example: "@gamedata\\B.btl" becomes installPrefix() followed by "gamedata\\B.btl".
        if (!expected.empty() && expected[0] == '@') expected = pair.installPrefix() + expected.substr(1);
        EXPECT_STREQ(names[1], expected.c_str());
    }
}

// 64 characters: 60 letters and ".sv2".
const std::string LongName = std::string(60, 'A') + ".sv2";

// Columns: what, pattern, choice, also, files of master, peer and install, ok, answer, peer's
// name, then the optional told, unreadable and damaged lists. In the first case the peer's copy is
// lowercase, yet the peer's name is expected exactly as the master chose it.
const LinkedCase LinkedCases[] = {
    {"in the peer's directory", "*.sv2", "GAME1.sv2", false, {"GAME1.sv2"}, {"game1.sv2"}, {}, true, "present",
     "GAME1.sv2"},
    {"only in the peer's install directory", "gamedata\\*.btl", "gamedata\\B.btl", true, {"gamedata/B.btl"}, {},
     {"gamedata/B.btl"}, true, "present", "@gamedata\\B.btl"},
    {"only in the install directory, not looked for there", "gamedata\\*.btl", "gamedata\\B.btl", false,
     {"gamedata/B.btl"}, {}, {"gamedata/B.btl"}, false, "missing", "", {{"cannot open"}, {}}, {"", "no such file"}},
    {"missing on the peer", "*.sv2", "GAME1.sv2", true, {"GAME1.sv2"}, {"GAME2.sv2"}, {}, false, "missing", "",
     {{"cannot open"}, {}}, {"", "no such file"}},
    {"cancelled by the master", "*.sv2", "", true, {"GAME1.sv2"}, {"GAME1.sv2"}, {}, false, "", "", {{}, {"no file"}}},
    {"a name outside the pattern's directory", "*.sv2", "..\\install\\GAME1.sv2", false, {}, {}, {"GAME1.sv2"}, false,
     "missing", "", {{"cannot open"}, {}}},
    {"a name of another pattern", "*.sv2", "GAME1.sav", false, {"GAME1.sav"}, {"GAME1.sav"}, {}, false, "missing",
     "", {{"cannot open"}, {}}},
    {"a name one message cannot carry", "*.sv2", LongName, false, {}, {}, {}, false, "", "", {{}, {"no file"}},
     {"no such file", ""}},
    // A copy that opens but does not read is no file to agree on: the machine that has it says
    // why, the other is told by the choice.
    {"damaged on the answering machine", "gamedata\\*.btl", "gamedata\\B.btl", true, {"gamedata/B.btl"}, {}, {},
     false, "missing", "", {{"cannot open"}, {}}, {"", "damaged"}, {}, {"gamedata/B.btl"}},
    {"damaged on the choosing machine", "gamedata\\*.btl", "gamedata\\B.btl", true, {}, {"gamedata/B.btl"}, {},
     false, "", "", {{}, {"no file"}}, {"damaged", ""}, {"gamedata/B.btl"}, {}},
};

// Names each instance after its description, with every non-alphanumeric character made '_';
// "missing on the peer" becomes "missing_on_the_peer".
INSTANTIATE_TEST_SUITE_P(Cases, LinkedFileSelect, ::testing::ValuesIn(LinkedCases), [](const auto& info) {
    std::string n = info.param.what;
    for (char& ch : n)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
});

// The pair provides directories and an install directory; the one-player tests use only these.
class FileSelectTest : public ::testing::Test {
protected:
    LinkPair pair;
};

TEST_F(FileSelectTest, OnePlayerChoosesThroughTheRequesterAlone) {
    ScriptedPrompts prompts;
    GameOptions options;
    // The global must point at live options while selectFile runs, and is cleared before they go
    // out of scope.
    gameOptions = &options;
    touch(pair.installDirectory(), "gamedata/B.btl");
    touch(pair.directory(), "gamedata/A.btl");
    // Consumed one per call, in order: a cancel, B twice, then A.
    prompts.fileChoices = {"", "gamedata\\B.btl", "gamedata\\B.btl", "gamedata\\A.btl"};
    char name[SelectFileNameSize];

    EXPECT_FALSE(selectFile(name, "Load", "*.sav", true));
    // A cancelled requester returns false and leaves the buffer holding the pattern.
    EXPECT_STREQ(name, "*.sav");  // as the requester left it
    EXPECT_TRUE(selectFile(name, "Battle", "gamedata\\*.btl", true));
    // With also true, B exists only in the install directory, so the install prefix is prepended.
    EXPECT_EQ(name, pair.installPrefix() + "gamedata\\B.btl");
    EXPECT_TRUE(selectFile(name, "Battle", "gamedata\\*.btl", false));
    EXPECT_STREQ(name, "gamedata\\B.btl");
    EXPECT_TRUE(selectFile(name, "Battle", "gamedata\\*.btl", true));
    // A is in the local directory, which is looked at before the install directory.
    EXPECT_STREQ(name, "gamedata\\A.btl");  // here first
    EXPECT_EQ(prompts.requesterPatterns,
              (std::vector<std::string>{"*.sav", "gamedata\\*.btl", "gamedata\\*.btl", "gamedata\\*.btl"}));
    EXPECT_TRUE(prompts.asked.empty());
    gameOptions = nullptr;
}

TEST_F(FileSelectTest, AnInstallPathLongerThanTheBufferIsNoFileAndNoOverrun) {
    ScriptedPrompts prompts;
    GameOptions options;
    gameOptions = &options;
    touch(pair.installDirectory(), "gamedata/B.btl");
    prompts.fileChoices = {"gamedata\\B.btl"};
    // The full path needs the prefix plus 14 characters plus its NUL, that is prefix+15. Prefix+6
    // is too short, so selectFile must refuse it.
    size_t size = pair.installPrefix().size() + 6;  // the path needs 14 more and its NUL
    // Sixteen '#' guard bytes past the given size reveal any write beyond it.
    std::vector<char> buffer(size + 16, '#');
    EXPECT_FALSE(selectFile(buffer.data(), "Battle", "gamedata\\*.btl", true, size));
    EXPECT_TRUE(std::all_of(buffer.begin() + long(size), buffer.end(), [](char ch) { return ch == '#'; }));
    EXPECT_LT(std::strlen(buffer.data()), size);
    gameOptions = nullptr;
}

// The same short buffer, this time on the peer, which must answer FileMissing so that neither side
// proceeds.
TEST_F(FileSelectTest, AnInstallPathThatDoesNotFitThePeersBufferIsAMissingFile) {
    touch(pair.machine(0).directory, "gamedata/B.btl");
    touch(pair.installDirectory(), "gamedata/B.btl");
    pair.machine(0).fileChoices = {"gamedata\\B.btl"};
    bool ok[2] = {true, true};
    size_t small = pair.installPrefix().size() + 6;
    std::vector<char> peerBuffer(small + 16, '#');
    char name[SelectFileNameSize];
    pair.run([&] { ok[0] = selectFile(name, "Battle", "gamedata\\*.btl", true); },
             [&] { ok[1] = selectFile(peerBuffer.data(), "Battle", "gamedata\\*.btl", true, small); });
    EXPECT_FALSE(ok[0]);
    EXPECT_FALSE(ok[1]);
    EXPECT_TRUE(sent(pair.machine(1), FileMissing));
    EXPECT_TRUE(std::all_of(peerBuffer.begin() + long(small), peerBuffer.end(), [](char ch) { return ch == '#'; }));
}

// The peer waits for a name that never comes; the master dropping to one player must end that
// wait.
TEST_F(FileSelectTest, TheMasterLeavingEndsThePeersWaitForTheName) {
    bool ok = true;
    char name[SelectFileNameSize];
    pair.run([&] { leaveTwoPlayer(gameOptions); }, [&] { ok = selectFile(name, "Load", "*.sv2", false); });
    EXPECT_FALSE(ok);
    EXPECT_TRUE(lostToOnePlayer(pair.machine(0)));
    EXPECT_TRUE(lostToOnePlayer(pair.machine(1)));
    // The peer hid its waiting notice once and was told the other player left.
    EXPECT_EQ(pair.machine(1).asked, std::vector<std::string>{LinkTestEnvironment::PeerLostNotice});
    EXPECT_EQ(pair.machine(1).noticesHidden, 1);
    EXPECT_EQ(pair.machine(1).error, "");
}

TEST_F(FileSelectTest, ThePeerLeavingEndsTheMastersWaitForTheAnswer) {
    touch(pair.machine(0).directory, "GAME1.sv2");
    pair.machine(0).fileChoices = {"GAME1.sv2"};
    bool ok = true;
    int32_t start = 0, end = 0;
    char name[SelectFileNameSize];
    pair.run(
        [&] {
            start = linkNow();
            ok = selectFile(name, "Load", "*.sv2", false);
            end = linkNow();
        },
        [&] { leaveTwoPlayer(gameOptions); });
    EXPECT_FALSE(ok);
    // The master notices the loss in under five link seconds rather than waiting to be asked.
    EXPECT_LT(end - start, 5 * TicksPerSecond);
    EXPECT_TRUE(lostToOnePlayer(pair.machine(0)));
    EXPECT_EQ(pair.machine(0).asked, std::vector<std::string>{LinkTestEnvironment::PeerLostNotice});
    EXPECT_EQ(pair.machine(0).error, "");
}

// The peer runs nothing, so it never answers the master's choice.
TEST_F(FileSelectTest, ASilentPeerIsGivenUpWhenThePlayerStopsWaiting) {
    touch(pair.machine(0).directory, "GAME1.sv2");
    pair.machine(0).fileChoices = {"GAME1.sv2"};
    // Two questions are asked: the first answer keeps waiting, the second stops and gives the peer
    // up.
    pair.machine(0).answers = {0, 1};  // keep waiting once, then stop
    bool ok = true;
    char name[SelectFileNameSize];
    pair.run([&] { ok = selectFile(name, "Load", "*.sv2", false); }, [] {});
    EXPECT_FALSE(ok);
    EXPECT_TRUE(lostToOnePlayer(pair.machine(0)));
    EXPECT_EQ(pair.machine(0).asked,
              (std::vector<std::string>{LinkTestEnvironment::StopWaitingQuestion, LinkTestEnvironment::StopWaitingQuestion,
                                        LinkTestEnvironment::PeerLostNotice}));
}

// The master takes 30 s in the file requester. The other machine, waiting for its choice, asks
// after its 20 s, and its player takes 15 s to keep waiting. Both dialogs' passes run the link's
// listener: the choice that comes meanwhile is acknowledged at once, not resent until the box
// goes, the master is never asked, and both choose the file together, still linked.
TEST_F(FileSelectTest, AChoiceThatComesWhileTheOtherAsksWhetherToWaitIsAcknowledgedAtOnce) {
    const ListeningLink listening;
    for (int m = 0; m < 2; ++m) touch(pair.machine(m).directory, "GAME1.sv2");
    pair.machine(0).fileChoices = {"GAME1.sv2"};
    pair.machine(0).requesterHolds = {30 * TicksPerSecond};
    pair.machine(1).answers = {0};  // keep waiting
    pair.machine(1).boxHolds = {15 * TicksPerSecond};
    bool ok[2] = {};
    char names[2][SelectFileNameSize];
    auto choose = [&](int m) { return [&, m] { ok[m] = selectFile(names[m], "Load", "*.sv2", false); }; };
    pair.run(choose(0), choose(1));
    const std::vector<uint8_t>& types = pair.machine(0).link->transmittedTypes;
    // Exactly one FileChosen shows that the choice was acknowledged during the dialog and never
    // resent.
    EXPECT_EQ(std::count(types.begin(), types.end(), FileChosen), 1);
    EXPECT_TRUE(pair.machine(0).asked.empty());
    EXPECT_EQ(pair.machine(1).asked, std::vector<std::string>{LinkTestEnvironment::StopWaitingQuestion});
    for (int m = 0; m < 2; ++m) {
        SCOPED_TRACE(m);
        EXPECT_TRUE(ok[m]);
        EXPECT_STREQ(names[m], "GAME1.sv2");
        EXPECT_FALSE(lostToOnePlayer(pair.machine(m)));
        EXPECT_EQ(pair.machine(m).error, "");
    }
}

// The master side bypasses selectFile and sends raw messages, then uses a FileSelect to collect
// the peer's answer.
TEST_F(FileSelectTest, AHostileMasterCannotOverrunOrSkipTheCheck) {
    touch(pair.machine(1).directory, "GAME1.sv2");
    bool ok = true;
    char name[SelectFileNameSize];
    // Filling with '#' makes a missing terminator show as strnlen reaching the full size.
    std::memset(name, '#', sizeof name);
    uint8_t answered = 0, peerHasFile = 1;
    pair.run(
        [&] {
            Link* link = gameOptions->link;
            // An answer the other machine never asked for, then a name without its NUL.
            link->sendMessage(FilePresent, nullptr, 0);
            auto* unterminated = new uint8_t[LinkPayloadSize];
            std::memset(unterminated, 'A', LinkPayloadSize);
            // A full payload of 'A' with no NUL; the peer must not copy past its buffer or treat
            // this as a valid name.
            link->sendMessage(FileChosen, unterminated, LinkPayloadSize);
            char own[SelectFileNameSize] = "";
            FileSelect receiver(own, sizeof own, "*.sv2");
            waitForPeer(&receiver, [&receiver] { return receiver.done != 0; });
            answered = receiver.done;
            peerHasFile = receiver.peerHasFile;
            receiver.pump(true);
        },
        [&] { ok = selectFile(name, "Load", "*.sv2", false); });
    EXPECT_FALSE(ok);
    // The peer did answer, and its answer was that it has no file.
    EXPECT_EQ(answered, 1);
    EXPECT_EQ(peerHasFile, 0);
    EXPECT_TRUE(sent(pair.machine(1), FileMissing));
    EXPECT_LT(strnlen(name, sizeof name), sizeof name);
    EXPECT_TRUE(pair.machine(1).asked.empty());
    EXPECT_EQ(pair.machine(1).error, "");
}

} // namespace

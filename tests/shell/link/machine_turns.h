// Several machines in one process, for tests of everything that runs over a link.
//
// Each machine runs its script on a thread of its own; one runs at a time and hands on to the
// next at every platform::yield (or, over a medium that waits on nothing, whenever it asks to),
// so every run is deterministic and free of races. On taking its turn a machine gets its world
// back: its clock (the one virtual clock of the process plus the machine's offsets, so clocks
// run at the same rate from different readings, as two PCs' do), its open COM port with its
// interrupt line (the others' lines are masked and their requests wait latched until their
// turn), its network card, its current directory and its player's answers to the link's
// questions. A machine whose script has ended lingers on its link until every script has ended,
// so that what reaches it is still acknowledged. A script that runs past the time limit, or
// throws, ends with `error` set.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/tick_timer.h"
#include "tests/framework/work_dir_guard.h"

class SerialPort;

// What one machine's player answers to the link's questions and file requesters, and what the
// link asked and showed.
struct ScriptedPlayer {
    // Answers to message boxes in order; when none is left, defaultAnswer.
    std::deque<int> answers;
    int defaultAnswer = 1;
    std::vector<std::string> asked;  // each question's text
    std::vector<int32_t> askedAt;    // and the tick it was asked at
    // File requester results: a name, or "" to cancel; when none is left, cancel.
    std::deque<std::string> fileChoices;
    std::vector<std::string> requesterPatterns;  // the pattern each requester opened on
    std::vector<std::string> notices;            // every notice shown
    int noticesHidden = 0;
    // Ticks each box (in the order asked), and each file requester, stays up before the
    // player's answer, its passes running the idle tasks as a dialog's do; none left: at once.
    std::deque<int32_t> boxHolds;
    std::deque<int32_t> requesterHolds;
};

// The one player outside a run of machines: answers the link while it lives.
struct ScriptedPrompts : ScriptedPlayer {
    ScriptedPrompts();
    ~ScriptedPrompts();
    ScriptedPrompts(const ScriptedPrompts&) = delete;
    ScriptedPrompts& operator=(const ScriptedPrompts&) = delete;
};

// The player the link's questions go to now: the running machine's, else the lone one.
ScriptedPlayer& currentPlayer();
// Makes `player` the lone one (null: none).
void answerAlone(ScriptedPlayer* player);
// Sends the link's questions to currentPlayer() (each LinkTestEnvironment gives the link its
// own prompts back).
void useScriptedPlayers();

// One machine of a MachineTurns: its player and the world it gets back on each turn.
struct TurnMachine : ScriptedPlayer {
    // Added to the tick timer's tick and raw count while this machine runs.
    int32_t tickOffset = 0;
    int32_t rawOffset = 0;
    // Its COM port (0: COM1 on IRQ 4, 1: COM2 on IRQ 3), -1 for none; and its open port while
    // another machine runs.
    int com = -1;
    SerialPort* port = nullptr;
    // Its network card, -1 for none.
    int ipxCard = -1;
    // Its current directory (absolute); "" leaves the process's.
    std::string directory;
    std::string error;  // what ended the script, when an exception did
    bool scriptDone = false;
    bool exited = false;
};

// The interrupt line of a COM port.
uint8_t comIrq(int com);

class MachineTurns {
public:
    enum class HandOver { AtEveryYield, WhenAsked };

    virtual ~MachineTurns();
    MachineTurns(const MachineTurns&) = delete;
    MachineTurns& operator=(const MachineTurns&) = delete;

    // Runs every machine's script to its end, machine 0 first.
    void run(const std::vector<std::function<void()>>& scripts);
    // From the running machine: lets the next one run; returns on this machine's next turn.
    void handOn();
    // The machine whose turn it is, -1 outside a run; and the run under way.
    static int current();
    static MachineTurns* active();

    int count() const { return int(machines_.size()); }
    TurnMachine& turnMachine(int i) { return *machines_[size_t(i)]; }
    // The tick offset the tick timer shows now.
    int32_t appliedTickOffset() const { return appliedTick_; }

    // Virtual seconds a run may take before its scripts are ended with "timed out".
    uint64_t limitSeconds = 600;

protected:
    explicit MachineTurns(HandOver how);
    void addMachine(TurnMachine& m) { machines_.push_back(&m); }
    // The rest of a machine's world, on taking its turn.
    virtual void restore(int) {}
    // What a machine whose script has ended still does until every script has ended: at each
    // of its turns when handing on at every yield, else at each hand-over of a running one.
    virtual void linger(int) {}

private:
    struct Sync;
    static void onYield();
    int next(int from) const;
    void enter(int i);
    void leave(int i);
    void applyClock(int32_t tick, int32_t raw);
    bool allScriptsDone() const;
    void body(int i, const std::function<void()>& script);

    HandOver how_;
    std::vector<TurnMachine*> machines_;
    std::unique_ptr<Sync> sync_;
    uint64_t deadline_ = 0;
    int32_t appliedTick_ = 0;
    int32_t appliedRaw_ = 0;
};

// A fresh working directory with "install.dat" and the link's texts, the headless machine with
// no COM port and a tick timer; the link asks its own prompts until a ScriptedPrompts or a run
// takes them. For one-machine tests too.
class LinkTestEnvironment {
public:
    LinkTestEnvironment();
    ~LinkTestEnvironment();
    LinkTestEnvironment(const LinkTestEnvironment&) = delete;
    LinkTestEnvironment& operator=(const LinkTestEnvironment&) = delete;

    const std::string& directory() const { return dir_.path(); }
    // The install directory (absolute, ends with "/").
    std::string installDirectory() const { return dir_.path() + "/install/"; }
    // The same as "install.dat" names it, as install paths begin (ends with a backslash).
    std::string installPrefix() const { return dir_.path() + "/install\\"; }

    // Texts the tests compare against.
    static const char* const StopWaitingQuestion;
    static const char* const StopWaitingButtons;
    static const char* const PeerLostNotice;
    static const char* const PeerFaultNotice;
    static const char* const PeerCannotOpenFormat;  // "%s": the file's name
    static const char* const PeerChoseNoFileNotice;
    static const char* const WaitingNotice;
    static const char* const SaveTitle;
    static const char* const NoPortText;
    static const char* const CallingText;
    static const char* const NotConnectedText;

private:
    WorkDirGuard dir_;
    std::unique_ptr<TickTimer> timer_;
};

// Idle tasks: objects the screen loop runs once a pass until they report that they are done
// (the background music is one).
#pragma once
#include <cstdint>

class IdleTask {
public:
    IdleTask() = default;
    virtual ~IdleTask() = default;
    IdleTask(const IdleTask&) = delete;
    IdleTask& operator=(const IdleTask&) = delete;

    // True when the task has finished; the list then deletes it.
    virtual bool run() = 0;
    // Whether run would do nothing now, and go on doing nothing until the machine's routines
    // or the player change something (a song playing): a loop may then skip its passes.
    virtual bool waiting() const { return false; }

    IdleTask* next = nullptr;
};

class IdleTaskList {
public:
    IdleTaskList() = default;
    // Deletes every task still in the list, from the head.
    ~IdleTaskList();
    IdleTaskList(const IdleTaskList&) = delete;
    IdleTaskList& operator=(const IdleTaskList&) = delete;

    // At the front; the list owns the task from now on.
    void add(IdleTask* task);
    // Unlinks without deleting; a task not in the list changes nothing.
    void remove(IdleTask* task);
    // Runs every task once and deletes those that finished. Never re-entered: a task that
    // opens a screen does not see the tasks run again inside it. An exception from a task
    // passes through, and the list runs again at the next call.
    void runAll();
    // Whether every task is waiting.
    bool allWaiting() const;

    IdleTask* head() const { return head_; }

private:
    IdleTask* head_ = nullptr;
    uint8_t runningDepth_ = 0;
};

extern IdleTaskList idleTaskList;

#include "framework/core/idle_task.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

std::vector<std::string> events;

class ScriptedTask : public IdleTask {
public:
    ScriptedTask(std::string name, int runsUntilDone, IdleTaskList* reenter = nullptr)
        : name_(std::move(name)), runsLeft_(runsUntilDone), reenter_(reenter) {}
    ~ScriptedTask() override { events.push_back("delete " + name_); }
    bool run() override {
        events.push_back("run " + name_);
        // A task that opens a screen: its loop runs the idle tasks again.
        if (reenter_) reenter_->runAll();
        return --runsLeft_ == 0;
    }

private:
    std::string name_;
    int runsLeft_;
    IdleTaskList* reenter_;
};

std::vector<const IdleTask*> tasksOf(const IdleTaskList& list) {
    std::vector<const IdleTask*> tasks;
    for (const IdleTask* t = list.head(); t; t = t->next) tasks.push_back(t);
    return tasks;
}

class IdleTaskTest : public ::testing::Test {
protected:
    void SetUp() override { events.clear(); }
};

class ThrowingTask : public IdleTask {
public:
    bool run() override {
        events.push_back("throw");
        if (armed) throw 7;
        return false;
    }
    bool armed = true;
};

TEST_F(IdleTaskTest, ATaskThatThrowsLeavesTheListRunnable) {
    IdleTaskList list;
    ThrowingTask thrower;
    auto* after = new ScriptedTask("after", 5);
    list.add(after);
    list.add(&thrower);
    EXPECT_THROW(list.runAll(), int);
    thrower.armed = false;
    list.runAll();
    EXPECT_EQ(events, (std::vector<std::string>{"throw", "throw", "run after"}));
    list.remove(&thrower);
}

TEST_F(IdleTaskTest, FinishedTasksAreDeletedAndTheRestStayLinked) {
    IdleTaskList list;
    auto* d = new ScriptedTask("d", 1);
    auto* c = new ScriptedTask("c", 3);
    auto* b = new ScriptedTask("b", 1);
    auto* a = new ScriptedTask("a", 2);
    list.add(d);
    list.add(c);
    list.add(b);
    list.add(a);  // newest first: a b c d

    list.runAll();
    EXPECT_EQ(events, (std::vector<std::string>{"run a", "run b", "delete b", "run c", "run d", "delete d"}));
    EXPECT_EQ(tasksOf(list), (std::vector<const IdleTask*>{a, c}));

    events.clear();
    list.runAll();
    EXPECT_EQ(events, (std::vector<std::string>{"run a", "delete a", "run c"}));
    EXPECT_EQ(tasksOf(list), (std::vector<const IdleTask*>{c}));
}

TEST_F(IdleTaskTest, RemoveUnlinksWithoutDeleting) {
    IdleTaskList list;
    ScriptedTask outside("outside", 1);
    auto* a = new ScriptedTask("a", 5);
    auto* b = new ScriptedTask("b", 5);
    list.add(b);
    list.add(a);
    list.remove(&outside);  // not in the list
    EXPECT_EQ(tasksOf(list), (std::vector<const IdleTask*>{a, b}));
    list.remove(b);
    EXPECT_EQ(tasksOf(list), (std::vector<const IdleTask*>{a}));
    EXPECT_TRUE(events.empty());
    delete b;
}

TEST_F(IdleTaskTest, TasksNeverRunReentrantly) {
    IdleTaskList list;
    list.add(new ScriptedTask("other", 5));
    list.add(new ScriptedTask("opener", 5, &list));
    list.runAll();
    EXPECT_EQ(events, (std::vector<std::string>{"run opener", "run other"}));
    // Not stuck in the running state afterwards.
    events.clear();
    list.runAll();
    EXPECT_EQ(events, (std::vector<std::string>{"run opener", "run other"}));
}

TEST_F(IdleTaskTest, TheListDeletesItsTasksWhenItEnds) {
    {
        IdleTaskList list;
        list.add(new ScriptedTask("second", 5));
        list.add(new ScriptedTask("first", 5));
    }
    EXPECT_EQ(events, (std::vector<std::string>{"delete first", "delete second"}));
}

} // namespace

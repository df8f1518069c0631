#include "framework/core/idle_task.h"

IdleTaskList idleTaskList;

IdleTaskList::~IdleTaskList() {
    while (IdleTask* task = head_) {
        head_ = task->next;
        delete task;
    }
}

void IdleTaskList::add(IdleTask* task) {
    if (!task) return;
    task->next = head_;
    head_ = task;
}

void IdleTaskList::remove(IdleTask* task) {
    for (IdleTask** link = &head_; *link; link = &(*link)->next) {
        if (*link == task) {
            *link = task->next;
            return;
        }
    }
}

void IdleTaskList::runAll() {
    if (runningDepth_ != 0) return;
    // A task may end the program's screens with an exception: the list stays runnable.
    struct Depth {
        uint8_t& depth;
        explicit Depth(uint8_t& d) : depth(d) { ++depth; }
        ~Depth() { --depth; }
    } running(runningDepth_);
    IdleTask* task = head_;
    while (task) {
        IdleTask* following = task->next;
        if (task->run()) {
            // Unlinked by search rather than through a remembered predecessor, which stays
            // right even if the task changed the list while it ran.
            remove(task);
            delete task;
        }
        task = following;
    }
}

bool IdleTaskList::allWaiting() const {
    for (const IdleTask* t = head_; t; t = t->next)
        if (!t->waiting()) return false;
    return true;
}

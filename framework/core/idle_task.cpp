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
    if (runningDepth_++ != 0) {
        --runningDepth_;
        return;
    }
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
    --runningDepth_;
}

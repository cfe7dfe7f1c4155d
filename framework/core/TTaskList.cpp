#include "framework/core/TTaskList.h"

#include <algorithm>
#include <iterator>

TTaskList::TTaskList() : mDepth(0) {}

TTaskList::~TTaskList() {
    // A list destroyed from inside one of its own passes cannot defer any more.
    mDepth = 0;
    ApplyPending();
    Clear();
}

size_t TTaskList::GetCount() const {
    return mTasks.size() - static_cast<size_t>(std::count(mTasks.begin(), mTasks.end(), nullptr));
}

bool TTaskList::Contains(const TTask* task) const {
    return task && std::find(mTasks.begin(), mTasks.end(), task) != mTasks.end();
}

void TTaskList::Add(TTask* task) {
    if (task) mTasks.push_back(task);
}

bool TTaskList::Remove(TTask* task) {
    if (!task) return false;
    auto it = std::find(mTasks.begin(), mTasks.end(), task);
    if (it == mTasks.end()) return false;
    if (mDepth == 0)
        mTasks.erase(it);
    else
        *it = nullptr;  // skipped for the rest of the pass, erased after it
    return true;
}

void TTaskList::Clear() {
    if (mDepth > 0) {
        for (TTask*& task : mTasks) {
            if (!task) continue;
            mPendingDeletions.push_back(task);
            task = nullptr;
        }
        return;
    }
    // Detach everything first: a task's destructor may call back into the list.
    std::list<TTask*> tasks;
    tasks.swap(mTasks);
    for (TTask* task : tasks) delete task;
}

void TTaskList::RunAll(int32_t mode) {
    ++mDepth;
    for (auto it = mTasks.begin(); it != mTasks.end();) {
        TTask* task = *it;
        bool finished = false;
        if (task && task->Ready(mode)) finished = !task->Run();
        // Taken after the run, so a task added by the last one is still reached;
        // nothing but the code below erases an entry during a pass.
        auto next = std::next(it);
        // An entry emptied during the run means the task was removed (its
        // remover owns it) or cleared (queued for deletion): leave it be.
        if (finished && *it == task) {
            if (mDepth == 1) {
                mTasks.erase(it);
                delete task;
            } else {
                // An outer pass may stand on this entry: defer to its end.
                *it = nullptr;
                mPendingDeletions.push_back(task);
            }
        }
        it = next;
    }
    if (--mDepth == 0) ApplyPending();
}

void TTaskList::ApplyPending() {
    mTasks.remove(nullptr);
    std::vector<TTask*> deletions;
    deletions.swap(mPendingDeletions);
    for (TTask* task : deletions) delete task;
}

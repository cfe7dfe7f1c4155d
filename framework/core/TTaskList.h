// TTaskList: an ordered list of tasks that it owns and runs.
//
// Changes made while the list runs (a task removing itself or another, a
// Clear from inside a task) are deferred to the end of the pass, so a pass
// never touches a freed task. Tasks added during a pass are reached later in
// the same pass. Main thread only.
#ifndef VELM_FRAMEWORK_CORE_TTASKLIST_H
#define VELM_FRAMEWORK_CORE_TTASKLIST_H

#include <cstddef>
#include <cstdint>
#include <list>
#include <vector>

#include "framework/core/TTask.h"

class TTaskList {
public:
    TTaskList();
    // Deletes every task still in the list.
    virtual ~TTaskList();

    // Appends the task; the list owns it from now on.
    void Add(TTask* task);
    // Takes the task out without deleting it: the caller owns it again. While
    // the list runs, the task is skipped for the rest of the pass and unlinked
    // at its end. false when the task is not (or no longer) in the list.
    bool Remove(TTask* task);
    // Deletes every task. While the list runs, no further task of the pass
    // runs and all are deleted when the pass ends.
    void Clear();
    // Runs every task whose Ready(mode) holds, in order; a task whose Run
    // answers false is deleted. A task removed during its own run is never
    // deleted here, whatever its run answers: whoever removed it owns it (and
    // may already have deleted it). May be called again from inside a task:
    // the inner pass defers its deletions to the end of the outermost pass.
    void RunAll(int32_t mode);

    bool IsRunning() const { return mDepth > 0; }
    // Number of tasks in the list (not counting those removed in this pass).
    size_t GetCount() const;
    bool Contains(const TTask* task) const;

private:
    TTaskList(const TTaskList&) = delete;
    TTaskList& operator=(const TTaskList&) = delete;

    void ApplyPending();

    int mDepth;  // nesting of RunAll; "running" while above 0
    // Tasks in the order added. A task removed during a pass leaves a null
    // entry behind (erased after the pass), so a pass never compares against
    // a pointer that may since have been freed and reused.
    std::list<TTask*> mTasks;
    // Tasks to delete after the outermost pass (Clear, or a task finished by
    // an inner pass).
    std::vector<TTask*> mPendingDeletions;
};

#endif  // VELM_FRAMEWORK_CORE_TTASKLIST_H

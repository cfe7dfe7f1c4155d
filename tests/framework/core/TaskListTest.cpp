#include "framework/core/TTaskList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <new>
#include <string>
#include <vector>

namespace {

// A task that writes what happens to it into a shared journal; its run does
// whatever the test gives it and answers its result.
class JournalTask : public TTask {
public:
    JournalTask(std::vector<std::string>* journal, std::string name)
        : mJournal(journal), mName(std::move(name)) {}
    ~JournalTask() override { mJournal->push_back("~" + mName); }

    bool Ready(int32_t mode) override {
        lastMode = mode;
        return ready;
    }
    bool Run() override {
        mJournal->push_back(mName);
        if (action) action();
        return result;
    }

    bool ready = true;
    bool result = true;
    int32_t lastMode = -1;
    std::function<void()> action;

private:
    std::vector<std::string>* mJournal;
    std::string mName;
};

class TaskListTest : public ::testing::Test {
protected:
    JournalTask* Make(const std::string& name) { return new JournalTask(&journal, name); }
    JournalTask* AddNew(const std::string& name) {
        JournalTask* task = Make(name);
        list.Add(task);
        return task;
    }
    std::vector<std::string> Take() {
        std::vector<std::string> out;
        out.swap(journal);
        return out;
    }

    std::vector<std::string> journal;  // declared first: outlives the list
    TTaskList list;
};

typedef std::vector<std::string> Lines;

TEST_F(TaskListTest, RunsReadyTasksInOrderAndDeletesFinishedOnes) {
    JournalTask* a = AddNew("a");
    JournalTask* b = AddNew("b");
    JournalTask* c = AddNew("c");
    b->ready = false;
    c->result = false;
    list.RunAll(7);
    EXPECT_EQ((Lines{"a", "c", "~c"}), Take());
    EXPECT_EQ(7, a->lastMode);
    EXPECT_EQ(7, b->lastMode);
    EXPECT_EQ(2u, list.GetCount());
    list.RunAll(0);
    EXPECT_EQ((Lines{"a"}), Take());
}

TEST_F(TaskListTest, RemoveGivesTheTaskBackWithoutDeletingIt) {
    JournalTask* a = AddNew("a");
    AddNew("b");
    EXPECT_TRUE(list.Remove(a));
    EXPECT_FALSE(list.Remove(a));
    EXPECT_FALSE(list.Contains(a));
    list.RunAll(0);
    EXPECT_EQ((Lines{"b"}), Take());
    delete a;  // the caller owns it again
    EXPECT_EQ((Lines{"~a"}), Take());
    EXPECT_FALSE(list.Remove(nullptr));
}

TEST_F(TaskListTest, TaskRemovingItselfIsUnlinkedAfterThePassNotDeleted) {
    JournalTask* a = AddNew("a");
    AddNew("b");
    a->action = [&] {
        EXPECT_TRUE(list.Remove(a));
        EXPECT_TRUE(list.IsRunning());
    };
    list.RunAll(0);
    EXPECT_EQ((Lines{"a", "b"}), Take());
    EXPECT_FALSE(list.Contains(a));
    EXPECT_EQ(1u, list.GetCount());
    list.RunAll(0);
    EXPECT_EQ((Lines{"b"}), Take());
    delete a;
}

TEST_F(TaskListTest, TaskRemovedByAnotherIsSkippedForTheRestOfThePass) {
    JournalTask* a = AddNew("a");
    JournalTask* b = AddNew("b");
    AddNew("c");
    a->action = [&] { list.Remove(b); };
    list.RunAll(0);
    EXPECT_EQ((Lines{"a", "c"}), Take());
    EXPECT_FALSE(list.Contains(b));
    delete b;
    EXPECT_EQ((Lines{"~b"}), Take());
}

TEST_F(TaskListTest, RemovedTaskThatFinishesBelongsToItsRemover) {
    // The task removes itself and answers false: whoever removed it owns it,
    // so the list must not delete it too.
    JournalTask* a = AddNew("a");
    a->result = false;
    a->action = [&] { list.Remove(a); };
    list.RunAll(0);
    EXPECT_EQ((Lines{"a"}), Take());
    EXPECT_EQ(0u, list.GetCount());
    delete a;
    EXPECT_EQ((Lines{"~a"}), Take());
}

TEST_F(TaskListTest, TasksAddedDuringAPassRunInTheSamePass) {
    JournalTask* a = AddNew("a");
    JournalTask* b = AddNew("b");
    a->action = [&] { AddNew("from-a"); };
    b->action = [&] {
        JournalTask* last = AddNew("from-b");  // added by the last task
        last->result = false;
    };
    list.RunAll(0);
    EXPECT_EQ((Lines{"a", "b", "from-a", "from-b", "~from-b"}), Take());
    EXPECT_EQ(3u, list.GetCount());
}

TEST_F(TaskListTest, ClearDuringAPassStopsThePassAndDeletesAfterIt) {
    JournalTask* a = AddNew("a");
    AddNew("b");
    AddNew("c");
    a->action = [&] {
        list.Clear();
        journal.push_back("cleared");
    };
    list.RunAll(0);
    journal.push_back("returned");
    Lines lines = Take();
    ASSERT_EQ(6u, lines.size());
    EXPECT_EQ((Lines{"a", "cleared"}), Lines(lines.begin(), lines.begin() + 2));
    // All three are deleted once, after the pass, before RunAll returns.
    std::vector<std::string> deleted(lines.begin() + 2, lines.end() - 1);
    std::sort(deleted.begin(), deleted.end());
    EXPECT_EQ((Lines{"~a", "~b", "~c"}), deleted);
    EXPECT_EQ("returned", lines.back());
    EXPECT_EQ(0u, list.GetCount());
}

TEST_F(TaskListTest, ClearByAFinishingTaskDeletesItOnce) {
    JournalTask* a = AddNew("a");
    AddNew("b");
    a->result = false;
    a->action = [&] { list.Clear(); };
    list.RunAll(0);
    Lines lines = Take();
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ((Lines{"a", "~a", "~b"}), lines);
}

TEST_F(TaskListTest, ClearWhenIdleAndDestructionDeleteEveryTask) {
    AddNew("a");
    AddNew("b");
    list.Clear();
    EXPECT_EQ((Lines{"~a", "~b"}), Take());
    EXPECT_EQ(0u, list.GetCount());
    {
        TTaskList own;
        own.Add(Make("x"));
        own.Add(Make("y"));
    }
    EXPECT_EQ((Lines{"~x", "~y"}), Take());
}

// A task removed and freed during a pass may have its address reused by a
// task added in the same pass; the new task must run and stay.
TEST_F(TaskListTest, ReusedAddressOfARemovedTaskIsNotMistakenForIt) {
    alignas(JournalTask) unsigned char storage[sizeof(JournalTask)];
    JournalTask* victim = new (storage) JournalTask(&journal, "victim");
    JournalTask* killer = AddNew("killer");
    list.Add(victim);
    JournalTask* reborn = nullptr;
    killer->action = [&] {
        if (reborn) return;
        list.Remove(victim);
        victim->~JournalTask();
        reborn = new (storage) JournalTask(&journal, "reborn");
        list.Add(reborn);
    };
    list.RunAll(0);
    EXPECT_EQ((Lines{"killer", "~victim", "reborn"}), Take());
    EXPECT_TRUE(list.Contains(reborn));
    list.RunAll(0);
    EXPECT_EQ((Lines{"killer", "reborn"}), Take());
    list.Remove(reborn);
    reborn->~JournalTask();
}

// A task may run the list again (a redraw from inside a script task); a task
// finished by the inner pass must not be freed under the outer one.
TEST_F(TaskListTest, NestedPassDefersDeletionToTheOuterPass) {
    JournalTask* outer = AddNew("outer");
    JournalTask* next = AddNew("next");
    AddNew("last");
    next->result = false;
    bool nested = false;
    outer->action = [&] {
        if (nested) return;
        nested = true;
        list.RunAll(1);
        journal.push_back("inner done");
        EXPECT_TRUE(list.IsRunning());
    };
    list.RunAll(0);
    EXPECT_FALSE(list.IsRunning());
    EXPECT_EQ((Lines{"outer", "outer", "next", "last", "inner done", "last", "~next"}), Take());
    EXPECT_EQ(2u, list.GetCount());
}

}  // namespace

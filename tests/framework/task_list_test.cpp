#include "framework/task_list.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A pooled object that records its construction and destruction.
struct Probe : Task {
    Probe(int id, std::vector<int>* log) : id(id), log(log) {
        if (log) log->push_back(id);
    }
    ~Probe() override {
        if (log) log->push_back(-id);
    }
    int id;
    std::vector<int>* log;
    char payload[40] = {};
};

// A larger object for a list whose cells hold either kind.
struct BigProbe : Probe {
    using Probe::Probe;
    double extra[16] = {};
};

int IdOf(Task* t) { return static_cast<Probe*>(t)->id; }

std::vector<int> Ids(TaskList& list) {
    std::vector<int> ids;
    list.Pass([&](Task* t) { ids.push_back(IdOf(t)); });
    return ids;
}

TEST(TaskList, HoldsCapacityMinusOneAndRefusesSilently) {
    for (int capacity : {2, 5}) {
        SCOPED_TRACE(capacity);
        std::vector<int> log;   // outlives the list, whose release deletes the probes
        TaskList list;
        ASSERT_TRUE(list.Create(sizeof(Probe), capacity));
        EXPECT_EQ(list.freeCount, capacity);
        for (int i = 1; i < capacity; ++i) ASSERT_NE(list.Spawn<Probe>(i, &log), nullptr);
        EXPECT_FALSE(list.HasFreeSlot());
        EXPECT_EQ(list.Spawn<Probe>(99, &log), nullptr);
        EXPECT_EQ(log.size(), static_cast<size_t>(capacity - 1));   // no constructor ran
        EXPECT_EQ(list.Count(), capacity - 1);
        EXPECT_EQ(list.freeCount, 1);
    }
}

TEST(TaskList, LastFreedCellIsTakenFirst) {
    TaskList list;
    ASSERT_TRUE(list.Create(sizeof(Probe), 6));
    Probe* p[5];
    for (int i = 0; i < 5; ++i) p[i] = list.Spawn<Probe>(i, nullptr);
    int32_t slot1 = p[1]->slot, slot3 = p[3]->slot;
    void* cell1 = p[1];
    list.Delete(p[1]);
    list.Delete(p[3]);
    Probe* a = list.Spawn<Probe>(10, nullptr);
    Probe* b = list.Spawn<Probe>(11, nullptr);
    EXPECT_EQ(a->slot, slot3);
    EXPECT_EQ(b->slot, slot1);
    EXPECT_EQ(static_cast<void*>(b), cell1);
    // The ring keeps creation order, not cell order.
    EXPECT_EQ(Ids(list), (std::vector<int>{0, 2, 4, 10, 11}));
}

TEST(TaskList, ObjectsLiveInsideTheOneBlock) {
    TaskList list;
    ASSERT_TRUE(list.Create(LargestTaskSize<Probe, BigProbe>(), 4));
    Task* t1 = list.Spawn<Probe>(1, nullptr);
    Task* t2 = list.Spawn<BigProbe>(2, nullptr);
    size_t cell = static_cast<size_t>(list.slotWords) * 4;
    EXPECT_GE(cell, sizeof(BigProbe));
    for (Task* t : {t1, t2}) {
        auto* p = reinterpret_cast<uint8_t*>(t);
        EXPECT_GE(p, list.storage + 2 * cell);
        EXPECT_LE(p + sizeof(BigProbe), list.storage + 5 * cell);
    }
}

TEST(TaskList, PassVisitsOldestFirstIncludingObjectsSpawnedDuringIt) {
    TaskList list;
    ASSERT_TRUE(list.Create(sizeof(Probe), 10));
    list.Spawn<Probe>(1, nullptr);
    list.Spawn<Probe>(2, nullptr);
    std::vector<int> visited;
    list.Pass([&](Task* t) {
        visited.push_back(IdOf(t));
        if (IdOf(t) == 1) list.Spawn<Probe>(3, nullptr);   // like an enemy firing a bullet
    });
    EXPECT_EQ(visited, (std::vector<int>{1, 2, 3}));
}

TEST(TaskList, DeletingDuringAPassKeepsTheWalk) {
    std::vector<int> log;
    TaskList list;
    ASSERT_TRUE(list.Create(sizeof(Probe), 10));
    for (int i = 1; i <= 5; ++i) list.Spawn<Probe>(i, &log);
    log.clear();
    // Delete the even ones as they are visited, and 5 from inside 3's visit.
    std::vector<int> visited;
    list.Pass([&](Task* t) {
        visited.push_back(IdOf(t));
        if (IdOf(t) == 3) list.Delete(list.After(list.After(t)));
        return IdOf(t) % 2 == 0;
    });
    EXPECT_EQ(visited, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(Ids(list), (std::vector<int>{1, 3}));

    // Deleting everything in one pass empties the list.
    list.Pass([](Task*) { return true; });
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.freeCount, 10);
    EXPECT_EQ(list.First(), nullptr);
    EXPECT_EQ(log, (std::vector<int>{-2, -5, -4, -1, -3}));
}

TEST(TaskList, ClearDeletesOldestFirstAndFreesEveryCell) {
    std::vector<int> log;
    TaskList list;
    ASSERT_TRUE(list.Create(sizeof(Probe), 4));
    list.Spawn<Probe>(7, &log);
    list.Spawn<Probe>(8, &log);
    list.Spawn<Probe>(9, &log);
    list.Clear();
    EXPECT_EQ(log, (std::vector<int>{7, 8, 9, -7, -8, -9}));
    EXPECT_EQ(list.freeCount, 4);
    EXPECT_TRUE(list.HasFreeSlot());
    // Objects left at release are deleted too.
    list.Spawn<Probe>(1, &log);
    list.Release();
    EXPECT_EQ(log.back(), -1);
    EXPECT_EQ(list.Spawn<Probe>(2, &log), nullptr);
}

TEST(TaskList, HandlesReadGoneOnceTheirObjectIsDeleted) {
    TaskList list;
    ASSERT_TRUE(list.Create(sizeof(Probe), 3));
    Probe* a = list.Spawn<Probe>(1, nullptr);
    TaskHandle h = a->Handle();
    EXPECT_EQ(h.As<Probe>(), a);
    list.Delete(a);
    EXPECT_FALSE(h.IsAlive());
    Probe* b = list.Spawn<Probe>(2, nullptr);   // takes the same cell
    ASSERT_EQ(static_cast<void*>(b), static_cast<void*>(a));
    EXPECT_EQ(h.Get(), nullptr);
    EXPECT_EQ(b->Handle().As<Probe>(), b);
    EXPECT_NE(b->Handle().generation, h.generation);
    EXPECT_EQ(TaskHandle{}.Get(), nullptr);
    list.Release();
    EXPECT_EQ(h.Get(), nullptr);   // a released list resolves nothing
}

TEST(TaskList, DeleteIgnoresForeignAndDeadObjects) {
    TaskList one, two;
    ASSERT_TRUE(one.Create(sizeof(Probe), 4));
    ASSERT_TRUE(two.Create(sizeof(Probe), 4));
    Probe* p = one.Spawn<Probe>(1, nullptr);
    two.Delete(p);
    EXPECT_EQ(one.Count(), 1);
    one.Delete(p);
    one.Delete(p);   // already gone
    EXPECT_EQ(one.freeCount, 4);
    Probe standalone(5, nullptr);   // made outside any list
    EXPECT_EQ(standalone.owner, nullptr);
    one.Delete(&standalone);
    EXPECT_EQ(standalone.alive, 1);
}

TEST(TaskList, StorageThatCannotBeHadFailsTheCreate) {
    TaskList list;
    EXPECT_FALSE(list.Create(4096, 1 << 20));         // 4 GiB
    EXPECT_FALSE(list.Create(SIZE_MAX / 2, 10));      // overflowing size
    EXPECT_FALSE(list.Create(sizeof(Probe), 0));
    EXPECT_FALSE(list.HasFreeSlot());
    EXPECT_EQ(list.Spawn<Probe>(1, nullptr), nullptr);
    EXPECT_EQ(list.Count(), 0);
    list.Pass([](Task*) { ADD_FAILURE(); });
}

TEST(TaskListDeathTest, DeletingTheVisitedObjectInsideItsPassIsCaught) {
    EXPECT_DEATH(
        {
            TaskList list;
            list.Create(sizeof(Probe), 4);
            list.Spawn<Probe>(1, nullptr);
            list.Pass([&](Task* t) { list.Delete(t); });
        },
        "deleted while a pass visited it");
}

}  // namespace

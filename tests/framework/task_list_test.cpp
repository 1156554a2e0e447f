/*
 * Tests a pool that places every object in a fixed-size cell of one storage block and links the
 * live objects in a ring in creation order. Spawn constructs in a free cell and refuses when none
 * is left, and freed cells are reused last-freed first. Pass and WalkUntil visit oldest first,
 * including objects appended during the walk. A Pass visitor that returns true has its object
 * deleted, and Handles detect objects that are gone. Probe logs its id on construction and the
 * negated id on destruction into a shared vector, so tests can check the order of both.
 */
#include "framework/task_list.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A pooled object that records its construction and destruction.
struct Probe : Task {
    Probe(int id, std::vector<int>* log) : id(id), log(log) {
        if (log) log->push_back(id);
    }
    // The destructor's negative entry is what lets the tests tell deletions apart from
    // constructions in the same log.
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

using ProbePool = Pool<Probe>;

// Collects ids through ForEach, so it reflects the ring's creation order, not the order of cells
// in memory.
std::vector<int> Ids(const ProbePool& pool) {
    std::vector<int> ids;
    pool.ForEach([&](const Probe& p) { ids.push_back(p.id); });
    return ids;
}

TEST(Pool, HoldsCapacityMinusOneAndRefusesSilently) {
    for (int capacity : {2, 5}) {
        SCOPED_TRACE(capacity);
        std::vector<int> log;   // outlives the list, whose release deletes the probes
        ProbePool list;
        ASSERT_TRUE(list.Create(capacity));
        // A capacity of N holds only N - 1 objects: with 5, ids 1 to 4 fit and the next spawn is
        // refused.
        for (int i = 1; i < capacity; ++i) ASSERT_NE(list.Spawn<Probe>(i, &log), nullptr);
        EXPECT_FALSE(list.HasFreeSlot());
        EXPECT_EQ(list.Spawn<Probe>(99, &log), nullptr);
        // The refused spawn left no log entry, so a full pool fails before constructing anything.
        EXPECT_EQ(log.size(), static_cast<size_t>(capacity - 1));   // no constructor ran
        EXPECT_EQ(list.Count(), capacity - 1);
        EXPECT_FALSE(list.HasFreeSlot());
    }
}

TEST(Pool, LastFreedCellIsTakenFirst) {
    ProbePool list;
    ASSERT_TRUE(list.Create(6));
    Probe* p[5];
    for (int i = 0; i < 5; ++i) p[i] = list.Spawn<Probe>(i, nullptr);
    void* cell1 = p[1];
    void* cell3 = p[3];
    list.Delete(p[1]);
    list.Delete(p[3]);
    // The free cells are taken in reverse order of freeing: p[3] was freed last, so 10 lands in
    // its cell and 11 in p[1]'s.
    Probe* a = list.Spawn<Probe>(10, nullptr);
    Probe* b = list.Spawn<Probe>(11, nullptr);
    EXPECT_EQ(static_cast<void*>(a), cell3);
    EXPECT_EQ(static_cast<void*>(b), cell1);
    // The ring keeps creation order, not cell order.
    EXPECT_EQ(Ids(list), (std::vector<int>{0, 2, 4, 10, 11}));
}

TEST(Pool, ObjectsLiveInsideTheOneBlock) {
    ProbePool list;
    ASSERT_TRUE(list.CreateFor<BigProbe>(4));
    EXPECT_GE(list.CellBytes(), sizeof(BigProbe));
    Probe* t1 = list.Spawn<Probe>(1, nullptr);
    Probe* t2 = list.Spawn<BigProbe>(2, nullptr);
    Probe* t3 = list.Spawn<BigProbe>(3, nullptr);
    for (Probe* t : {t1, t2, t3}) {
        EXPECT_TRUE(list.Contains(t));
        // Cells do not overlap: every object is a whole cell away from the others.
        for (Probe* o : {t1, t2, t3}) {
            if (o == t) continue;
            // Compares the raw addresses of two objects; a gap smaller than one cell would mean
            // the cells overlap.
            auto d = reinterpret_cast<intptr_t>(o) - reinterpret_cast<intptr_t>(t);
            EXPECT_GE(d < 0 ? -d : d, static_cast<intptr_t>(list.CellBytes()));
        }
    }
    Probe outside(9, nullptr);
    EXPECT_FALSE(list.Contains(&outside));
}

TEST(Pool, PassVisitsOldestFirstIncludingObjectsSpawnedDuringIt) {
    ProbePool list;
    ASSERT_TRUE(list.Create(10));
    list.Spawn<Probe>(1, nullptr);
    list.Spawn<Probe>(2, nullptr);
    std::vector<int> visited;
    list.Pass([&](Probe& t) {
        visited.push_back(t.id);
        // The object spawned here joins the end of the ring, so the same pass still reaches it
        // after 2.
        if (t.id == 1) list.Spawn<Probe>(3, nullptr);   // like an enemy firing a bullet
    });
    EXPECT_EQ(visited, (std::vector<int>{1, 2, 3}));
}

TEST(Pool, DeletingDuringAPassKeepsTheWalk) {
    std::vector<int> log;
    ProbePool list;
    ASSERT_TRUE(list.Create(10));
    for (int i = 1; i <= 5; ++i) list.Spawn<Probe>(i, &log);
    log.clear();
    // Delete the even ones as they are visited, and 5 from inside 3's visit.
    std::vector<int> visited;
    list.Pass([&](Probe& t) {
        visited.push_back(t.id);
        // Two steps after 3 is 5, so 5 is deleted before the walk reaches it and is never visited.
        if (t.id == 3) list.Delete(list.After(list.After(&t)));
        // Returning true deletes the visited object once its visit ends, which is why -2 comes
        // before -5 in the log.
        return t.id % 2 == 0;
    });
    EXPECT_EQ(visited, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(Ids(list), (std::vector<int>{1, 3}));

    // Deleting everything in one pass empties the list.
    list.Pass([](Probe&) { return true; });
    EXPECT_EQ(list.Count(), 0);
    for (int i = 0; i < 9; ++i) EXPECT_NE(list.Spawn<Probe>(20 + i, nullptr), nullptr);
    EXPECT_EQ(list.Spawn<Probe>(30, nullptr), nullptr);
    list.Clear();
    EXPECT_EQ(list.First(), nullptr);
    // The log reads -2 and -4 from the first pass, -5 from inside 3's visit, then -1 and -3 from
    // the emptying pass, oldest first. Ids 20 to 28 were spawned with no log, so Clear adds
    // nothing.
    EXPECT_EQ(log, (std::vector<int>{-2, -5, -4, -1, -3}));
}

TEST(Pool, AWalkVisitsWhatItsVisitsAppendAndMayDeleteTheVisitedObject) {
    // Visiting id: what the visit does; the walk stops at 8.
    struct Case {
        const char* name;
        int spawnAt, spawnId;   // visiting spawnAt appends spawnId
        int deleteAt;           // visiting deleteAt deletes it (0: none)
        std::vector<int> visited, left;
    };
    const Case cases[] = {
        {"append while visiting the last", 3, 4, 0, {1, 2, 3, 4}, {1, 2, 3, 4}},
        {"delete the last, appending into its cell", 3, 4, 3, {1, 2, 3, 4}, {1, 2, 4}},
        {"delete the first", 1, 4, 1, {1, 2, 3, 4}, {2, 3, 4}},
        {"delete a middle one", 2, 4, 2, {1, 2, 3, 4}, {1, 3, 4}},
        {"stop", 3, 8, 0, {1, 2, 3, 8}, {1, 2, 3, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProbePool list;
        ASSERT_TRUE(list.Create(10));
        for (int i = 1; i <= 3; ++i) list.Spawn<Probe>(i, nullptr);
        std::vector<int> visited;
        // WalkUntil stops at the first visit that returns true and reports whether it stopped. In
        // the second case, deleting 3 frees its cell for 4, and the walk still reaches 4.
        const bool stopped = list.WalkUntil([&](Probe& t) {
            const int id = t.id;
            visited.push_back(id);
            if (id == c.deleteAt) list.Delete(&t);
            if (id == c.spawnAt) list.Spawn<Probe>(c.spawnId, nullptr);
            return id == 8;
        });
        EXPECT_EQ(stopped, c.spawnId == 8);
        EXPECT_EQ(visited, c.visited);
        EXPECT_EQ(Ids(list), c.left);
    }
}

TEST(Pool, ClearDeletesOldestFirstAndFreesEveryCell) {
    std::vector<int> log;
    ProbePool list;
    ASSERT_TRUE(list.Create(4));
    list.Spawn<Probe>(7, &log);
    list.Spawn<Probe>(8, &log);
    list.Spawn<Probe>(9, &log);
    list.Clear();
    // Construction entries come first, then Clear destroys oldest first: 7, 8, 9.
    EXPECT_EQ(log, (std::vector<int>{7, 8, 9, -7, -8, -9}));
    EXPECT_EQ(list.Count(), 0);
    EXPECT_TRUE(list.HasFreeSlot());
    // Objects left at release are deleted too.
    list.Spawn<Probe>(1, &log);
    list.Release();
    EXPECT_EQ(log.back(), -1);
    // After Release there is no storage left, so a spawn is refused.
    EXPECT_EQ(list.Spawn<Probe>(2, &log), nullptr);
}

TEST(Pool, HandlesReadGoneOnceTheirObjectIsDeleted) {
    ProbePool list;
    ASSERT_TRUE(list.Create(3));
    Probe* a = list.Spawn<Probe>(1, nullptr);
    Handle<Probe> h = Handle<Probe>::Of(a);
    EXPECT_EQ(h.Get(), a);
    list.Delete(a);
    EXPECT_FALSE(h.IsAlive());
    // Even though b sits at a's old address, the old handle still reads null, so a handle tells
    // the new object from the one it was made for.
    Probe* b = list.Spawn<Probe>(2, nullptr);   // takes the same cell
    ASSERT_EQ(static_cast<void*>(b), static_cast<void*>(a));
    EXPECT_EQ(h.Get(), nullptr);
    EXPECT_EQ(list.HandleOf(b).Get(), b);
    EXPECT_FALSE(list.HandleOf(b) == h);
    EXPECT_EQ(Handle<Probe>{}.Get(), nullptr);
    EXPECT_TRUE(Handle<Probe>{}.IsEmpty());
    EXPECT_FALSE(h.IsEmpty());
    list.Release();
    EXPECT_EQ(h.Get(), nullptr);   // a released list resolves nothing
}

TEST(Pool, DeleteIgnoresForeignAndDeadObjects) {
    ProbePool one, two;
    ASSERT_TRUE(one.Create(4));
    ASSERT_TRUE(two.Create(4));
    Probe* p = one.Spawn<Probe>(1, nullptr);
    // A pool ignores a Delete for an object in another pool's storage, and p survives.
    two.Delete(p);
    EXPECT_EQ(one.Count(), 1);
    one.Delete(p);
    one.Delete(p);   // already gone
    EXPECT_EQ(one.Count(), 0);
    // An object built outside any pool has no owner and gets an empty handle. Delete leaves it
    // alive.
    Probe standalone(5, nullptr);   // made outside any list
    EXPECT_EQ(standalone.Owner(), nullptr);
    EXPECT_TRUE(Handle<Probe>::Of(&standalone).IsEmpty());
    one.Delete(&standalone);
    EXPECT_TRUE(standalone.IsAlive());
}

TEST(Pool, StorageThatCannotBeHadFailsTheCreate) {
    ProbePool list;
    // 1 << 20 cells of 4096 bytes each come to 4 GiB, which the test expects Create to fail to
    // obtain.
    EXPECT_FALSE(list.Create(1 << 20, 4096));         // 4 GiB
    // Ten cells of SIZE_MAX / 2 bytes overflow size_t, and Create must reject this rather than
    // allocate a wrapped size.
    EXPECT_FALSE(list.Create(10, SIZE_MAX / 2));      // overflowing size
    EXPECT_FALSE(list.Create(0));
    EXPECT_FALSE(list.HasFreeSlot());
    EXPECT_EQ(list.Spawn<Probe>(1, nullptr), nullptr);
    EXPECT_EQ(list.Count(), 0);
    // After the failed creates, a pass visits nothing, so the visitor must never run.
    list.Pass([](Probe&) { ADD_FAILURE(); });
}

// A Pass visitor must not delete its own object directly; the pool aborts with this message
// instead.
TEST(PoolDeathTest, DeletingTheVisitedObjectInsideItsPassIsCaught) {
    EXPECT_DEATH(
        {
            ProbePool list;
            list.Create(4);
            list.Spawn<Probe>(1, nullptr);
            list.Pass([&](Probe& t) { list.Delete(&t); });
        },
        "deleted while a pass visited it");
}

}  // namespace

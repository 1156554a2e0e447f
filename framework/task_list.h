// Task pools: every per-frame object of the stage is a Task living in a cell of a
// fixed-capacity TaskList. One block per list holds all its cells, so nothing is
// allocated per object; the live objects form a ring in creation order, so passes
// visit them oldest first (objects spawned during a pass are visited in it too).
//
// References between pooled objects go through TaskHandle (slot + generation): a
// handle reads as gone once its object is deleted, whatever later takes the slot.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

class TaskList;
class Task;

// A generation-checked reference to a pooled object.
struct TaskHandle {
    TaskList* list = nullptr;
    int32_t slot = -1;
    uint32_t generation = 0;

    // The object, or null when it is gone (deleted, slot reused, or never set).
    Task* Get() const;
    template <class T>
    T* As() const {
        return static_cast<T*>(Get());
    }
    bool IsAlive() const { return Get() != nullptr; }
    void Reset() { *this = TaskHandle{}; }
};

// Base of every per-frame object. Constructed only through TaskList::Spawn (a Task
// made anywhere else belongs to no list and stands alone).
class Task {
public:
    Task();
    // Unlinks the object from its ring and clears alive; the cell itself goes back to
    // the list in TaskList::Delete.
    virtual ~Task();
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;

    // Takes the object out of its ring (safe to repeat).
    void Unlink();
    // A handle to this object (empty for an object of no list).
    TaskHandle Handle() const;

    TaskList* owner = nullptr;   // the list whose cell the object occupies
    Task* prev = nullptr;        // previous in the ring (the sentinel before the first)
    Task* next = nullptr;        // next in the ring (the sentinel after the last)
    uint8_t alive = 0;           // 1 from construction until deletion
    int32_t slot = -1;           // cell index in the owner's storage

private:
    friend class TaskList;
    struct SentinelTag {};
    explicit Task(SentinelTag, TaskList* list);
};

// The size of a cell that holds every one of the given classes.
template <class... Ts>
constexpr size_t LargestTaskSize() {
    return std::max({sizeof(Ts)...});
}

class TaskList {
public:
    // Cells are aligned to this; objects may not ask for more.
    static constexpr size_t kCellAlign = alignof(std::max_align_t);
    // A list never takes more than this in one block.
    static constexpr size_t kMaxStorageBytes = size_t{256} << 20;

    TaskList() = default;
    ~TaskList() { Release(); }
    TaskList(const TaskList&) = delete;
    TaskList& operator=(const TaskList&) = delete;

    // Allocates one zero-filled block of capacity + 2 cells of at least cellBytes each.
    // Cells 2 .. capacity take objects, so at most capacity - 1 live at once. False
    // (and the list stays empty, refusing every spawn) when the block cannot be had.
    // A list already created is cleared and released first.
    bool Create(size_t cellBytes, int32_t capacity);
    // Deletes every live object, oldest first.
    void Clear();
    // Clears the list and frees its block.
    void Release();

    // A spawn is refused while only one free cell is left (freeCount <= 1).
    bool HasFreeSlot() const { return freeCount > 1; }
    // Number of live objects.
    int32_t Count() const { return storage ? capacity - freeCount : 0; }

    // Takes a cell and constructs a T in it; null (and nothing else happens) when the
    // list is full. The new object is appended: it is the newest in the ring. A
    // creator that draws random numbers only once it has a slot tests HasFreeSlot()
    // first, draws, then spawns.
    template <class T, class... Args>
    T* Spawn(Args&&... args);

    // Deletes a live object of this list: its destructor, then its cell goes back
    // to the head of the free ring (the next spawn takes it). Others are ignored.
    void Delete(Task* t);

    // Visits every live object oldest first, objects spawned during the pass
    // included. fn(Task*) returns true to delete the visited object (or returns
    // nothing). fn may delete other objects of the list, but never the one it visits.
    template <class F>
    void Pass(F&& fn);

    // The oldest live object, and the one after t; null at the end.
    Task* First() const { return sentinel && sentinel->next != sentinel ? sentinel->next : nullptr; }
    Task* After(const Task* t) const { return t->next != sentinel ? t->next : nullptr; }

    // The live object in a cell when the generation still matches, else null.
    Task* Resolve(int32_t slot, uint32_t generation) const;
    uint32_t GenerationOf(int32_t slot) const;

    struct FreeCell {
        FreeCell* next;
    };

    Task* sentinel = nullptr;       // cell 0: head of the ring of live objects
    FreeCell* freeHolder = nullptr; // cell 1: its next is the first free cell
    uint8_t* storage = nullptr;     // the block: capacity + 2 cells, then the slot table
    int32_t slotWords = 0;          // cell size in 4-byte words
    int32_t capacity = 0;
    int32_t freeCount = 0;          // free cells + 1

private:
    friend class Task;
    struct SlotInfo {
        uint32_t generation;
        Task* task;
    };

    void* TakeCell();
    void ReturnCell(int32_t slot);
    void* Cell(int32_t slot) const { return storage + static_cast<size_t>(slot) * cellBytes_; }
    [[noreturn]] static void Fatal(const char* what);

    size_t cellBytes_ = 0;
    SlotInfo* slots_ = nullptr;
    int32_t constructingSlot_ = -1;
    // The list whose Spawn is constructing an object right now; Task() takes it.
    static TaskList* constructing_;
};

inline Task* TaskHandle::Get() const {
    return list ? list->Resolve(slot, generation) : nullptr;
}

template <class T, class... Args>
T* TaskList::Spawn(Args&&... args) {
    static_assert(std::is_base_of_v<Task, T>, "pooled objects derive from Task");
    static_assert(alignof(T) <= kCellAlign, "pooled objects fit the cell alignment");
    if (!storage || freeCount <= 1) return nullptr;
    if (sizeof(T) > cellBytes_) Fatal("an object is larger than the cells of its list");
    void* cell = TakeCell();
    return ::new (cell) T(std::forward<Args>(args)...);
}

template <class F>
void TaskList::Pass(F&& fn) {
    if (!sentinel) return;
    Task* cursor = sentinel->next;
    while (cursor != sentinel) {
        int32_t visited = cursor->slot;
        uint32_t generation = slots_[visited].generation;
        bool remove;
        if constexpr (std::is_void_v<decltype(fn(cursor))>) {
            fn(cursor);
            remove = false;
        } else {
            remove = static_cast<bool>(fn(cursor));
        }
        if (slots_[visited].generation != generation) Fatal("an object was deleted while a pass visited it");
        if (remove) {
            Task* back = cursor->prev;
            Delete(cursor);
            cursor = back;
        }
        cursor = cursor->next;
    }
}

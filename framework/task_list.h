// Task pools: every per-frame object of the stage is a Task living in a cell of a
// fixed-capacity TaskList. One block per list holds all its cells, so nothing is
// allocated per object; the live objects form a ring in creation order, so passes
// visit them oldest first (objects spawned during a pass are visited in it too).
//
// Game code holds objects in a typed Pool<T> and refers to other pooled objects only
// through Handle<T> (slot + generation): a handle reads as gone once its object is
// deleted, whatever later takes the slot. TaskList is the untyped core beneath.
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

// Base of every per-frame object. Constructed only through a pool's Spawn (a Task
// made anywhere else belongs to no list and stands alone).
class Task {
public:
    Task();
    // Unlinks the object from its ring and clears alive; the cell itself goes back to
    // the list in TaskList::Delete.
    virtual ~Task();
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;

    // An untyped handle to this object (empty for an object of no list); typed
    // code uses Handle<T>::Of.
    TaskHandle CoreHandle() const;
    // 1 from construction until deletion.
    bool IsAlive() const { return alive != 0; }
    // The list whose cell the object occupies (null for a standalone object).
    const TaskList* Owner() const { return owner; }

private:
    friend class TaskList;
    struct SentinelTag {};
    explicit Task(SentinelTag, TaskList* list);
    // Takes the object out of its ring (safe to repeat).
    void Unlink();

    TaskList* owner = nullptr;   // the list whose cell the object occupies
    Task* prev = nullptr;        // previous in the ring (the sentinel before the first)
    Task* next = nullptr;        // next in the ring (the sentinel after the last)
    uint8_t alive = 0;           // 1 from construction until deletion
    int32_t slot = -1;           // cell index in the owner's storage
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

    // Visits live objects oldest first, objects spawned during the walk included,
    // until fn(Task*) returns true (then true). fn may delete the object it visits
    // (nothing else); the next object is read after the visit, as in Pass.
    template <class F>
    bool WalkUntil(F&& fn);

    // The oldest live object, and the one after t; null at the end.
    Task* First() const { return sentinel && sentinel->next != sentinel ? sentinel->next : nullptr; }
    Task* After(const Task* t) const { return t->next != sentinel ? t->next : nullptr; }

    // The live object in a cell when the generation still matches, else null.
    Task* Resolve(int32_t slot, uint32_t generation) const;
    uint32_t GenerationOf(int32_t slot) const;

    int32_t Capacity() const { return capacity; }
    // Free cells plus one: a spawn needs it above 1.
    int32_t FreeCount() const { return freeCount; }
    // Bytes of one cell (at least the largest class the list was made for).
    size_t CellBytes() const { return cellBytes_; }
    // True when p lies in a usable cell of this list's block.
    bool OwnsCell(const void* p) const;

private:
    friend class Task;
    struct FreeCell {
        FreeCell* next;
    };

    Task* sentinel = nullptr;       // cell 0: head of the ring of live objects
    FreeCell* freeHolder = nullptr; // cell 1: its next is the first free cell
    uint8_t* storage = nullptr;     // the block: capacity + 2 cells, then the slot table
    int32_t slotWords = 0;          // cell size in 4-byte words
    int32_t capacity = 0;
    int32_t freeCount = 0;          // free cells + 1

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

template <class F>
bool TaskList::WalkUntil(F&& fn) {
    if (!sentinel) return false;
    Task* cursor = sentinel->next;
    while (cursor != sentinel) {
        Task* back = cursor->prev;
        int32_t visited = cursor->slot;
        uint32_t generation = slots_[visited].generation;
        if (fn(cursor)) return true;
        if (slots_[visited].generation != generation) cursor = back;   // fn deleted it
        cursor = cursor->next;
    }
    return false;
}

// ---- typed pools ---------------------------------------------------------------

// A generation-checked reference to a pooled object of class T (or a class derived
// from it). Reads as gone (null) once the object is deleted, whatever later takes
// its cell, and after its pool is released.
template <class T>
class Handle {
public:
    Handle() = default;
    // The handle of a live pooled object; empty for null or a standalone object.
    static Handle Of(const T* object) {
        Handle h;
        if (object) h.core_ = object->CoreHandle();
        return h;
    }
    T* Get() const { return static_cast<T*>(core_.Get()); }
    bool IsAlive() const { return core_.IsAlive(); }
    // True when the handle was never set or was reset (a set handle whose object is
    // gone is not empty, only dead).
    bool IsEmpty() const { return core_.list == nullptr; }
    void Reset() { core_.Reset(); }
    bool operator==(const Handle& o) const {
        return core_.list == o.core_.list && core_.slot == o.core_.slot &&
               core_.generation == o.core_.generation;
    }
    // For state hashes and logs.
    int32_t Slot() const { return core_.slot; }
    uint32_t Generation() const { return core_.generation; }

private:
    TaskHandle core_;
};

// A fixed pool of objects of class T and its subclasses: one block of equal cells
// made at Create, the live objects kept oldest first. At most capacity - 1 objects
// live at once; a spawn is refused silently while only one cell is free, and the
// most recently freed cell is the next one taken. T may be only declared where a
// pool is declared; it must be complete where the pool is made or walked.
template <class T>
class Pool {
public:
    // Cells sized for the largest of the classes this pool will hold.
    template <class... Us>
    bool CreateFor(int32_t capacity) {
        static_assert(std::is_base_of_v<Task, T>, "pooled objects derive from Task");
        static_assert((std::is_base_of_v<T, Us> && ...), "a pool holds its class and subclasses");
        return list_.Create(LargestTaskSize<T, Us...>(), capacity);
    }
    bool Create(int32_t capacity, size_t cellBytes = sizeof(T)) {
        static_assert(std::is_base_of_v<Task, T>, "pooled objects derive from Task");
        return list_.Create(std::max(cellBytes, sizeof(T)), capacity);
    }
    // Deletes every live object, oldest first.
    void Clear() { list_.Clear(); }
    // Clears the pool and frees its block; every handle into it reads as gone.
    void Release() { list_.Release(); }

    bool HasFreeSlot() const { return list_.HasFreeSlot(); }
    int32_t Count() const { return list_.Count(); }
    int32_t Capacity() const { return list_.Capacity(); }
    size_t CellBytes() const { return list_.CellBytes(); }
    bool Contains(const void* p) const { return list_.OwnsCell(p); }

    // Constructs a U in a free cell and appends it as the newest object; null, with
    // nothing constructed, when the pool refuses.
    template <class U = T, class... Args>
    U* Spawn(Args&&... args) {
        static_assert(std::is_base_of_v<T, U>, "a pool holds its class and subclasses");
        return list_.template Spawn<U>(std::forward<Args>(args)...);
    }
    // Deletes a live object of this pool; anything else is ignored.
    void Delete(T* object) { list_.Delete(object); }

    // Visits every live object oldest first, objects spawned during the pass
    // included. fn(T&) returns true to delete the visited object (or returns
    // nothing); it may delete other objects, never the one it visits.
    template <class F>
    void Pass(F&& fn) {
        list_.Pass([&](Task* t) { return fn(*static_cast<T*>(t)); });
    }
    // Visits objects oldest first until fn(T&) returns true (then true), objects
    // spawned during the walk included; fn may delete the object it visits.
    template <class F>
    bool WalkUntil(F&& fn) {
        return list_.WalkUntil([&](Task* t) { return static_cast<bool>(fn(*static_cast<T*>(t))); });
    }
    // Reads every live object oldest first (drawing, hashing, searches).
    template <class F>
    void ForEach(F&& fn) const {
        for (const Task* t = list_.First(); t; t = list_.After(t)) fn(*static_cast<const T*>(t));
    }

    // The oldest object and the one after o (null at the end), for walks that stop
    // early or delete the object they stand on (take After before deleting).
    T* First() const { return static_cast<T*>(list_.First()); }
    T* After(const T* o) const { return static_cast<T*>(list_.After(o)); }

    Handle<T> HandleOf(const T* o) const { return Handle<T>::Of(o); }

private:
    TaskList list_;
};

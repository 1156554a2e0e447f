/*
 * Implements the untyped pool core. Create carves one zero-filled block into cells: cell 0 is the
 * sentinel of the live ring, cell 1 holds the free ring, cells 2..capacity take objects, and the
 * slot table follows the cells. Spawn's TakeCell pops a free cell and leaves the list and slot in
 * static fields, which the Task constructor reads to link itself at the ring's end and register in
 * the slot table. Delete runs the destructor, which unlinks the object. ReturnCell then bumps the
 * slot's generation and pushes the cell to the front of the free ring, so every older handle fails
 * in Resolve.
 */
#include "framework/task_list.h"

#include <cstdio>
#include <cstdlib>

TaskList* TaskList::constructing_ = nullptr;

// ---- Task ------------------------------------------------------------------------

Task::Task() {
    TaskList* list = TaskList::constructing_;
    // Cleared at once so only the first Task constructed after TakeCell takes the cell; any later
    // Task stands alone.
    TaskList::constructing_ = nullptr;
    if (!list) {   // an object of no list
        prev = next = this;
        alive = 1;
        return;
    }
    owner = list;
    slot = list->constructingSlot_;
    list->constructingSlot_ = -1;
    // Appended at the end of the ring: the newest object.
    prev = list->sentinel->prev;
    next = list->sentinel;
    list->sentinel->prev = this;
    prev->next = this;
    alive = 1;
    list->slots_[slot].task = this;
}

// The sentinel links to itself and stays not alive, so it is never resolved or handed out.
Task::Task(SentinelTag, TaskList* list) : owner(list), prev(this), next(this), alive(0), slot(0) {}

Task::~Task() {
    Unlink();
    alive = 0;
}

void Task::Unlink() {
    prev->next = next;
    next->prev = prev;
    prev = next = this;
}

TaskHandle Task::CoreHandle() const {
    // Slots 0 and 1 belong to the sentinel and the free holder, so they never yield a handle.
    if (!owner || slot < 2 || !alive) return TaskHandle{};
    return TaskHandle{owner, slot, owner->GenerationOf(slot)};
}

// ---- TaskList ------------------------------------------------------------------------

void TaskList::Fatal(const char* what) {
    std::fprintf(stderr, "velmora: task pool: %s\n", what);
    std::abort();
}

bool TaskList::Create(size_t cellBytes, int32_t cap) {
    Release();
    if (cap < 1) return false;
    // A cell holds at least the sentinel and a free-ring link, rounded to the alignment.
    size_t cell = std::max({cellBytes, sizeof(Task), sizeof(FreeCell)});
    // Rounded up to the alignment: with 16-byte alignment, 40 bytes become 48.
    cell = (cell + kCellAlign - 1) / kCellAlign * kCellAlign;
    size_t cells = static_cast<size_t>(cap) + 2;
    // Both limits are checked by division and subtraction so the size arithmetic cannot overflow.
    if (cell > kMaxStorageBytes / cells) return false;
    size_t cellArea = cell * cells;
    size_t tableBytes = cells * sizeof(SlotInfo);
    if (tableBytes > kMaxStorageBytes - cellArea) return false;
    void* block = std::calloc(1, cellArea + tableBytes);
    if (!block) return false;

    storage = static_cast<uint8_t*>(block);
    cellBytes_ = cell;
    slotWords = static_cast<int32_t>(cell / 4);
    capacity = cap;
    slots_ = reinterpret_cast<SlotInfo*>(storage + cellArea);
    sentinel = ::new (Cell(0)) Task(Task::SentinelTag{}, this);
    // Free ring: holder -> 2 -> 3 -> ... -> capacity -> holder.
    freeHolder = ::new (Cell(1)) FreeCell{nullptr};
    FreeCell* last = freeHolder;
    for (int32_t s = 2; s <= capacity; ++s) {
        FreeCell* c = ::new (Cell(s)) FreeCell{nullptr};
        last->next = c;
        last = c;
    }
    last->next = freeHolder;
    // The free ring holds capacity - 1 cells, so freeCount is one above the free cells and Count
    // is capacity - freeCount.
    freeCount = capacity;
    return true;
}

void TaskList::Clear() {
    Pass([](Task*) { return true; });
}

void TaskList::Release() {
    if (!storage) return;
    Clear();
    std::free(storage);
    storage = nullptr;
    sentinel = nullptr;
    freeHolder = nullptr;
    slots_ = nullptr;
    cellBytes_ = 0;
    slotWords = 0;
    capacity = 0;
    freeCount = 0;
}

void* TaskList::TakeCell() {
    FreeCell* c = freeHolder->next;
    freeHolder->next = c->next;
    --freeCount;
    // Callers must check for a free cell first; Spawn refuses when freeCount <= 1, which keeps the
    // holder from popping itself.
    int32_t s = static_cast<int32_t>((reinterpret_cast<uint8_t*>(c) - storage) / cellBytes_);
    constructing_ = this;
    constructingSlot_ = s;
    return c;
}

void TaskList::ReturnCell(int32_t s) {
    // The new generation makes old handles to this slot fail. The FreeCell written next overwrites
    // the dead object's first bytes.
    ++slots_[s].generation;
    slots_[s].task = nullptr;
    FreeCell* c = ::new (Cell(s)) FreeCell{freeHolder->next};
    freeHolder->next = c;
    ++freeCount;
}

void TaskList::Delete(Task* t) {
    // Checked against the slot table before the object is touched, so a pointer to
    // an object of another list or one already deleted is ignored.
    if (!t || !OwnsCell(t)) return;
    uintptr_t at = reinterpret_cast<uintptr_t>(t);
    int32_t s = static_cast<int32_t>((at - reinterpret_cast<uintptr_t>(storage)) / cellBytes_);
    // Freed slots hold null, so a second delete, or a pointer into a cell but not at its start, is
    // ignored here.
    if (slots_[s].task != t) return;
    t->~Task();
    ReturnCell(s);
}

bool TaskList::OwnsCell(const void* p) const {
    if (!storage) return false;
    uintptr_t at = reinterpret_cast<uintptr_t>(p);
    uintptr_t first = reinterpret_cast<uintptr_t>(Cell(2));
    // Cell capacity + 1 is allocated but never enters the free ring, so only cells 2..capacity
    // count.
    uintptr_t end = reinterpret_cast<uintptr_t>(Cell(capacity + 1));
    return at >= first && at < end;
}

Task* TaskList::Resolve(int32_t s, uint32_t generation) const {
    if (!storage || s < 2 || s > capacity) return nullptr;
    const SlotInfo& info = slots_[s];
    if (info.generation != generation || !info.task || !info.task->alive) return nullptr;
    return info.task;
}

uint32_t TaskList::GenerationOf(int32_t s) const {
    // Out-of-range slots, or a released list, read as generation 0.
    return storage && s >= 0 && s <= capacity + 1 ? slots_[s].generation : 0;
}

// The rows of every enemy class and boss, and what reads them: the spawner of enemy
// events, the enemy pool's cell size and the makers of the boss numbers.
#include "enemies/enemy_classes.h"

#include <algorithm>
#include <tuple>

#include "enemies/boss_orbelk1.h"
#include "enemies/boss_sprelle1.h"
#include "enemies/boss_tindrel1.h"
#include "enemies/boss_vessane1.h"
#include "enemies/enemy_parts.h"
#include "enemies/stage1_enemies.h"
#include "enemies/stage2_enemies.h"
#include "enemies/stage2_large.h"
#include "enemies/stage_script.h"
#include "enemies/test_enemies.h"
#include "stage/field.h"

namespace {

using enemy_parts::SpawnEnemy;

// The event's fields as the constructors take them.
float X(const StageEvent& e) { return static_cast<float>(e.arg1); }
// Low2 and Low3 keep only the low byte of the argument, so an arg2 of 0x1FF reaches the
// constructor as 0xFF (255).
float Y(const StageEvent& e) { return static_cast<float>(e.arg2); }
uint8_t Low2(const StageEvent& e) { return static_cast<uint8_t>(e.arg2 & 0xFF); }
uint8_t Low3(const StageEvent& e) { return static_cast<uint8_t>(e.arg3 & 0xFF); }

// Class T made from the constructor arguments Args picks out of the event.
template <class T, auto Args>
void MakeFromEvent(const StageEvent& e) {
    // std::apply unpacks the tuple the row's Args lambda returns into SpawnEnemy<T>'s arguments,
    // so each row's lambda decides both which event fields a class takes and in what order; the
    // pointer SpawnEnemy returns is dropped, so a refused slot makes nothing.
    std::apply([](auto... a) { SpawnEnemy<T>(a...); }, Args(e));
}

// Made builds a spawnable row: its maker is this class's MakeFromEvent instantiation, and its
// bytes come from sizeof(T), so the pool's cell size follows every class added here.
template <class T, auto Args>
constexpr EnemyClassRow Made(uint16_t eventId) {
    return {eventId, &MakeFromEvent<T, Args>, sizeof(T)};
}

// A class only its owner makes.
template <class T>
constexpr EnemyClassRow Owned() {
    // Owned rows carry event id 0 and no maker; FindEnemyClass rejects id 0 before searching, so
    // an event never reaches them, and they take part only in the largest-size scan.
    return {0, nullptr, sizeof(T)};
}

using E = const StageEvent&;

// FindEnemyClass returns the first row with a matching id, so each event id must appear once; a
// repeated id would leave the later row unreachable.
constexpr EnemyClassRow kEnemyClasses[] = {
    // stage 1
    Made<Elf1, [](E e) { return std::tuple{X(e), Low2(e), e.flag}; }>(1001),
    Made<Crow1, [](E e) { return std::tuple{X(e), Y(e), Low3(e)}; }>(1002),
    Made<Kedama1, [](E e) { return std::tuple{X(e), Y(e), Low3(e), e.flag}; }>(1003),
    Made<OoKedama1, [](E e) { return std::tuple{X(e), Y(e), e.flag}; }>(1004),
    Made<Ghost1, [](E e) { return std::tuple{X(e), Y(e), e.arg3 == 1, e.flag}; }>(1005),
    Made<Spirit1, [](E e) { return std::tuple{X(e), Y(e), e.arg3 == 0, e.flag}; }>(1006),
    Made<DragonFly1, [](E e) { return std::tuple{X(e), Y(e), e.flag}; }>(1007),
    Made<Tengu1, [](E e) { return std::tuple{X(e), Y(e), e.flag}; }>(1008),
    // stage 2
    Made<DragonFly2, [](E e) { return std::tuple{X(e), Y(e), (e.arg3 > 0)}; }>(2001),
    Made<Kedama2, [](E e) { return std::tuple{X(e), Y(e), Low3(e), e.flag}; }>(2002),
    Made<Crow2, [](E e) { return std::tuple{X(e), Y(e), e.flag}; }>(2003),
    Made<Kedama3, [](E e) { return std::tuple{X(e), Y(e), Low3(e), e.flag}; }>(2004),
    Made<Ghost2, [](E e) { return std::tuple{X(e), Y(e), e.arg3 == 1, e.flag}; }>(2005),
    Made<Spirit2, [](E e) { return std::tuple{X(e), Y(e), e.flag}; }>(2006),
    Made<Elf2, [](E e) { return std::tuple{X(e), Y(e), Low3(e), e.flag}; }>(2007),
    Made<Elf2Generator, [](E e) { return std::tuple{X(e), Y(e), Low3(e), e.flag}; }>(2008),
    Made<Kedama2Generator, [](E e) { return std::tuple{X(e), Low2(e), Low3(e), e.flag}; }>(2009),
    Made<Tengu2, [](E e) { return std::tuple{e.arg3 != 0, X(e), Y(e), e.flag}; }>(2010),
    Made<Kasya1, [](E e) { return std::tuple{X(e), Y(e)}; }>(2011),
    Made<Dummy2_2, [](E e) { return std::tuple{X(e), Y(e), e.flag}; }>(2012),
    Made<Dummy2_5, [](E e) { return std::tuple{X(e), Y(e), e.flag}; }>(2015),
    // the bosses' own
    Owned<Orbelk1_Spirit>(),
    Owned<Tindrel1_Web1>(),
    Owned<Tindrel1_Web2>(),
    Owned<Tindrel1_Spiral>(),
    Owned<Sprelle1_Bird1>(),
    Owned<Sprelle1_BlindLove>(),
    Owned<Sprelle1_Heart>(),
    // tests
    Made<Dummy1, [](E e) { return std::tuple{X(e), Y(e)}; }>(9001),
    Made<Dummy2, [](E e) { return std::tuple{X(e)}; }>(9002),
    Made<Dummy3, [](E e) { return std::tuple{X(e), Y(e)}; }>(9003),
    Made<Dummy4, [](E e) { return std::tuple{X(e), Y(e)}; }>(9004),
    Made<Dummy5, [](E e) { return std::tuple{X(e), Y(e), e.flag}; }>(9005),
};

template <class T>
Boss* MakeBoss(Pool<Boss>& pool, int32_t practiceSpell) {
    // The boss pool's Spawn builds T in place with the practice spell; its result is passed back
    // as the maker's result.
    return pool.Spawn<T>(practiceSpell);
}

template <class T>
constexpr BossClassRow BossRow(int32_t number) {
    // As with the enemy rows, sizeof(T) goes into the row so the compile-time cell check below
    // sees every boss.
    return {number, &MakeBoss<T>, sizeof(T)};
}

// Boss numbers index g_bossStandIns directly, which has five entries, so a number here must stay
// within 0..4.
constexpr BossClassRow kBossClasses[] = {
    BossRow<Boss_Orbelk1>(1),
    BossRow<Boss_Vessane1>(2),
    BossRow<Boss_Tindrel1>(3),
    BossRow<Boss_Sprelle1>(4),
};

// Checks every boss row against kBossCellBytes; it runs in the static_assert below, so a boss
// class too large for its cell stops the build.
constexpr bool EveryBossFitsItsCell() {
    for (const BossClassRow& row : kBossClasses)
        if (row.bytes > kBossCellBytes) return false;
    return true;
}
static_assert(EveryBossFitsItsCell(), "a boss fits the boss pool's cells");

constexpr size_t LargestEnemyBytes() {
    // Starting from sizeof(Enemy) keeps the cell at least the base size. Owned rows count here
    // too, so a boss's birds and webs fit the shared pool.
    size_t bytes = sizeof(Enemy);
    for (const EnemyClassRow& row : kEnemyClasses) bytes = std::max(bytes, row.bytes);
    return bytes;
}

// Stand-ins that tools and tests put over a boss number's maker (null: the row's).
BossMaker g_bossStandIns[5] = {};

// A linear scan that returns the first row with this number, or null for a number no row holds.
const BossClassRow* FindBossClass(int32_t number) {
    for (const BossClassRow& row : kBossClasses)
        if (row.number == number) return &row;
    return nullptr;
}

}  // namespace

// The spans view the constexpr arrays, which live for the whole program.
std::span<const EnemyClassRow> EnemyClasses() { return kEnemyClasses; }
std::span<const BossClassRow> BossClasses() { return kBossClasses; }

const EnemyClassRow* FindEnemyClass(uint16_t eventId) {
    // Id 0 is turned away first because every Owned row uses it.
    if (eventId == 0) return nullptr;
    for (const EnemyClassRow& row : kEnemyClasses)
        if (row.eventId == eventId) return &row;
    return nullptr;
}

size_t EnemyCellBytes() { return LargestEnemyBytes(); }

void CreateEnemyById(const StageEvent& event) {
    // An id with no row does nothing, with no error.
    if (const EnemyClassRow* row = FindEnemyClass(event.id)) row->make(event);
}

BossMaker SetBossMaker(int32_t id, BossMaker maker) {
    const BossClassRow* row = FindBossClass(id);
    if (!row) return nullptr;
    BossMaker old = g_bossStandIns[id] ? g_bossStandIns[id] : row->make;
    g_bossStandIns[id] = maker == row->make ? nullptr : maker;
    return old;
}

void CreateBossById(int32_t id, int32_t practiceSpell) {
    const BossClassRow* row = FindBossClass(id);
    if (!row) return;
    const BossMaker make = g_bossStandIns[id] ? g_bossStandIns[id] : row->make;
    StageField& s = Field();
    // Only one boss at a time: nothing is made while a boss unit is current or the boss pool has
    // no free slot.
    if (s.CurrentBossUnit() || !s.bossList.HasFreeSlot()) return;
    make(s.bossList, practiceSpell);
}

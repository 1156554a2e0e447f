/*
 * Items are point, bomb and extend pickups. Each frame Update picks one motion. Collected items
 * fly at the ship at 8 px a frame. Launched items slow down for 40 frames and then settle. All
 * others fall with a capped speed. After moving, an item becomes collected when the ship is above
 * y 120, within 48 px, or while the release runs. A ship that is gone or dying drops every
 * collected item. DropItems turns a pattern number into one item, a mirrored pair, a thrown arc, a
 * thrown ring, or a bomb or extend item. It returns the last item made.
 */
#include "stage/player/item.h"

#include "framework/helpers.h"
#include "framework/image_table.h"
#include "framework/random.h"
#include "framework/vmath.h"
#include "platform/kit.h"
#include "stage/effects/particle.h"
#include "stage/field.h"
#include "stage/player/ship.h"

using vmath::Add;
using vmath::Div;
using vmath::Mul;
using vmath::Sub;

Item::Item(int32_t kind, float x0, float y0, bool isLaunched, float angle, int32_t v)
    : Character(x0, y0), kind(kind), launched(isLaunched ? 1 : 0), variant(static_cast<uint8_t>(v)) {
    if (isLaunched) {
        vx = Mul(5, vmath::Sin(angle));
        vy = Mul(5, vmath::Cos(angle));
    } else {
        // Point items rise at 1.6 a frame, the others at 0.8.
        vy = kind == ItemKind::Point ? vmath::F(-1.6) : vmath::F(-0.8);
    }
}

void Item::Update() {
    const StageField& s = Field();
    const MyShip* ship = s.Ship();
    if (collect) {
        if (!ship || ship->state == ShipState::Dying) {
            // A dying ship lets its items go.
            vx = 0;
            vy = 0;
            collect = 0;
        } else {
            const float a = GetAngleTo(x, y, ship->x, ship->y);
            vx = Mul(8, vmath::Sin(a));
            vy = Mul(8, vmath::Cos(a));
        }
    } else if (launched) {
        if (age >= 40) {
            vx = 0;
            vy = 0;
            launched = 0;
        } else {
            // vy gains 0.03 before both speeds are damped by 0.92. After 40 frames an initial
            // speed of 5 is down to about 0.18.
            vx = Mul(vx, 0.92);
            vy = Mul(Add(vy, 0.03), 0.92);
        }
    } else if (kind == ItemKind::Point) {
        // From −1.6, a point item takes 200 frames to reach its 2.4 cap. Other items go from −0.8
        // to 1.5 in 230 frames.
        vy = Add(vy, 0.02);
        if (vy > 2.4) vy = vmath::F(2.4);
    } else {
        vy = Add(vy, 0.01);
        if (vy > 1.5) vy = 1.5f;
    }
    // Collection is set after this frame's motion, so the item turns toward the ship from the next
    // Update.
    if (!collect && ship &&
        (ship->y < 120 || GetDistance(x, y, ship->x, ship->y) < 48 || s.ReleaseRuns())) {
        collect = 1;
    }
    // x is held within 10..410 on every frame, collected or not.
    if (x < 10) x = 10;
    if (x > 410) x = 410;
    if (kind == ItemKind::Point && !collect && age % 8 == 0) {
        // Sparkles circling the item.
        for (int32_t i = 0; i < 2; ++i) {
            // The two sparkles circle at different rates and in opposite directions: 0.6·age and
            // −0.4·age. Their radius is 20 ± 8, shifted down by 10·vy.
            const float t = Mul(Sub(0.6, i), age);
            if (!Field().particleList.HasFreeSlot()) continue;
            const float r1 = RandomSigned();
            const float r2 = RandomSigned();
            const float px = Add(x, Mul(Add(20, Mul(8, r2)), vmath::Sin(t)));
            const float py = Add(Add(y, Mul(Add(20, Mul(8, r1)), vmath::Cos(t))), Mul(10, vy));
            SpawnParticle(ParticleKind::kItemStar, px, py, 0, 0, 0);
        }
    }
}

void Item::Draw() const {
    if (kind != ItemKind::Point) return;
    Kit& k = kit();
    // The item rocks within ±0.2 radians, over a 90-frame period.
    const float turn = Mul(0.2, vmath::Sin(Div(Mul(age, 6.28318), 90)));
    k.SetBlendMode(kBlendAlpha, 255);
    k.DrawImageRotated(vmath::TruncToInt(x) + 10, vmath::TruncToInt(y) + 10, 1, turn,
                       ImageTable.At(Cell::PointItems, variant), 1, 0);
    k.SetBlendMode(kBlendNone, 255);
}

namespace {

// Shapes of the thrown patterns: count, angle step, spreads of the start offsets.
struct Arc {
    int32_t count;
    double step;
    double spreadX, spreadY;
};

Pool<Item>& Items() { return Field().itemList; }

// One thrown item c of n: its start offsets drawn after its slot.
Item* Throw(const Unit& unit, float angle, double spreadX, double spreadY) {
    // A full pool returns null before any random number is drawn.
    if (!Items().HasFreeSlot()) return nullptr;
    const float u1 = RandomUnit();
    const float u2 = RandomUnit();
    const int32_t variant = GetRandomUpTo(7);
    const float x = Add(unit.x, Mul(Mul(u2, spreadX), vmath::Sin(angle)));
    const float y = Add(unit.y, Mul(Mul(u1, spreadY), vmath::Cos(angle)));
    return Items().Spawn(ItemKind::Point, x, y, true, angle, variant);
}

}  // namespace

Item* DropItems(const Unit& unit, int32_t pattern) {
    // A closed field drops nothing; null is also returned when no item could be made.
    if (!Field().IsOpen()) return nullptr;
    Item* last = nullptr;
    auto keep = [&](Item* item) {
        if (item) last = item;
    };
    switch (pattern) {
    case 0:
        if (Items().HasFreeSlot()) keep(Items().Spawn(ItemKind::Point, unit.x, unit.y, false, 0.0f, GetRandomUpTo(7)));
        break;
    case 1: {
        const int32_t r = GetRandomUpTo(100);
        // The pair is mirrored through the unit, at ±(20·sin φ, 10·cos φ), with φ between about −π
        // and π.
        const float phi = Div(Mul(3.14159, r - 50), 50);
        for (int32_t i = -1; i <= 1; i += 2) {
            if (!Items().HasFreeSlot()) continue;
            const float x = Add(unit.x, Mul(20 * i, vmath::Sin(phi)));
            const float y = Add(unit.y, Mul(10 * i, vmath::Cos(phi)));
            keep(Items().Spawn(ItemKind::Point, x, y, false, 0.0f, GetRandomUpTo(7)));
        }
        break;
    }
    case 2:
    case 3:
    case 4:
    case 5: {
        static const Arc kArcs[4] = {{4, 1.570795, 16, 8},
                                     {8, 0.7853975, 24, 12},
                                     {16, 0.39269875, 80, 20},
                                     {32, 0.196349375, 128, 32}};
        const Arc& arc = kArcs[pattern - 2];
        // Arcs are centred on angle 0. Pattern 2's four items sit at about ±0.785 and ±2.356 rad;
        // pattern 5's 32 items span about ±3.04 rad.
        const float centre = Div(arc.count - 1, 2);
        for (int32_t c = 0; c < arc.count; ++c)
            keep(Throw(unit, Mul(Sub(c, centre), arc.step), arc.spreadX, arc.spreadY));
        break;
    }
    case 6:
        // Bomb and extend items count only when Spawn returns one.
        keep(Items().Spawn(ItemKind::Bomb, unit.x, unit.y, false, 0.0f, 0));
        break;
    case 7:
        keep(Items().Spawn(ItemKind::Extend, unit.x, unit.y, false, 0.0f, 0));
        break;
    case 110:
    case 111: {
        // Rings of thrown items, turned by one draw per item.
        const int32_t n = pattern == 110 ? 6 : 12;
        // Pattern 110 throws six items 60° apart, each turned by up to ±0.4 rad. Pattern 111
        // throws twelve items 30° apart, turned by up to ±0.2 rad.
        const double jitter = pattern == 110 ? 0.4 : 0.2;
        const double step = pattern == 110 ? 1.0471966666666666 : 0.5235983333333333;
        for (int32_t c = 0; c < n; ++c) {
            const int32_t r = GetRandomUpTo(100);
            const float turn = Div(Mul(jitter, r - 50), 50);
            const float angle = Add(turn, Mul(step, c));
            keep(Throw(unit, angle, 80, 20));
        }
        break;
    }
    default: break;
    }
    return last;
}

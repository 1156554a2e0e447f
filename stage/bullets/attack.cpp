// The Attack states, the bullet's construction and graphic table, its value to the
// gauge and the two fire functions. The movement types are in eshot_movement.cpp,
// the looks in bullet_draw.cpp.
#include "stage/bullets/attack.h"

#include "framework/game_state.h"
#include "framework/helpers.h"
#include "framework/vmath.h"
#include "stage/effects/particle.h"
#include "stage/field.h"
#include "stage/player/ship.h"
#include "stage/rules.h"

using vmath::Add;
using vmath::Div;
using vmath::Mul;
using vmath::Sub;

// ---- references ------------------------------------------------------------------

CharacterRef CharacterRef::Of(const Character* c) {
    // When c is null, lastX and lastY keep their defaults.
    CharacterRef r;
    r.handle = Handle<Character>::Of(c);
    if (c) {
        r.lastX = c->x;
        r.lastY = c->y;
    }
    return r;
}

// The method fails only for an empty handle. A handle that no longer resolves still reports the
// last position seen, so an aim point outlives its target.
bool CharacterRef::Position(float& px, float& py) {
    if (handle.IsEmpty()) return false;
    if (const Character* c = handle.Get()) {
        lastX = c->x;
        lastY = c->y;
    }
    px = lastX;
    py = lastY;
    return true;
}

// The last known position is copied together with the handle so that EShot can fall back on it.
void EShotParam::TakeTarget(const CharacterRef& r) {
    target = r.handle;
    targetLastX = r.lastX;
    targetLastY = r.lastY;
}

// ---- the states --------------------------------------------------------------------

void Attack::Update() {
    if (state == AttackState::Normal) {
        UpdateNormal();
    } else {
        UpdateNotNormal();
    }
}

// Age is counted before the move, and the lifetime is tested on the new position.
bool Attack::Step() {
    ++age;
    x = Add(x, vx);
    y = Add(y, vy);
    return StepLifetime();
}

bool Attack::IsAlive() const { return state == AttackState::Normal ? IsAliveNormal() : IsAliveNotNormal(); }

// States other than Normal are only tested here; they do no lifetime stepping.
bool Attack::StepLifetime() { return state == AttackState::Normal ? StepLifetimeNormal() : IsAliveNotNormal(); }

// Age counts frames in the state: an erased bullet lasts 20 frames and an absorbed one lasts 16.
// Every other state, such as Dead, ends at once.
bool Attack::IsAliveNotNormal() const {
    switch (state) {
    case AttackState::Erased: return age < 20;
    case AttackState::Absorbed: return age < 16;
    case AttackState::Cancelled:
    case AttackState::Collected: return true;   // a cancel point stays until collected
    default: return false;
    }
}

void Attack::UpdateNotNormal() {
    if (state == AttackState::Cancelled) {
        // The cancel point rises at 2 a frame and stops at age 20.
        vx = 0;
        // vy = 0.1 * age - 2: it is -2 at age 0, -1 at age 10 and 0 from age 20 on.
        const float t = Mul(0.1, age);
        const float rise = Sub(t, 2);
        vy = rise < 0 ? rise : 0.0f;
        return;
    }
    // Only Collected points move toward the ship; every other state stands still.
    if (state != AttackState::Collected) {
        vx = 0;
        vy = 0;
        return;
    }
    StageField& stage = Field();
    MyShip* ship = stage.Ship();
    // With no ship, a collected point waits where it is.
    if (!ship) {
        vx = 0;
        vy = 0;
        return;
    }
    // Character 2 homes on the ship's position; the others home on its sprite position.
    const bool atShip = g_gameState.character == 2;
    const float gx = atShip ? ship->x : ship->spriteX;
    const float gy = atShip ? ship->y : ship->spriteY;
    const float a = GetAngleTo(x, y, gx, gy);
    const float d = GetDistance(x, y, gx, gy);
    // Within 15 units the point is taken. Its gauge value times 1.2 is truncated and given to
    // AddAbsorb. An n of -1, or a full particle list, means no level particle is spawned.
    if (d < 15) {
        age = 0;
        const float scaled = Mul(GaugeValue(), 1.2);
        const uint16_t v = static_cast<uint16_t>(vmath::TruncToInt(scaled));
        const int32_t n = AddAbsorb(v);
        if (n != -1 && stage.particleList.HasFreeSlot()) {
            stage.particleList.Spawn(ParticleKind::kAbsorbLevel, ship->spriteX, ship->spriteY, n,
                                     Handle<Character>::Of(ship));
        }
        state = AttackState::Dead;
        // This velocity makes the next Step land the point exactly on the ship.
        vx = Sub(ship->x, x);
        vy = Sub(ship->y, y);
        return;
    }
    // Speed grows with distance, 9 + 0.02 d, so d = 100 gives 11. The angle's sine drives x and
    // its cosine drives y.
    const float m = Mul(0.02, d);
    const float s = Add(9, m);
    vx = Mul(s, vmath::Sin(a));
    vy = Mul(s, vmath::Cos(a));
}

// ---- the graphic table ----------------------------------------------------------------

namespace {

// Graphic numbers 0..1023 index the table; larger numbers get kNoGraphic.
constexpr int kGraphicTableSize = 1024;

// A row covers first..last inclusive. The numbers equal to pairA or pairB take pairLayers and a
// polarity; the others take otherLayers.
struct GraphicRow {
    uint16_t first, last;     // the group's numbers
    uint16_t pairA, pairB;    // its polarity pair (0: none)
    uint8_t pairLayers[4];
    uint8_t otherLayers[4];
    float radius;
    uint8_t family;
};

using namespace EShotFamily;
using G = BulletFamily;

// A family's first number, as the rows keep it.
constexpr uint16_t N(BulletGraphic g) { return g.Number(); }
// Rows are written in order, so where two rows share a number, the later row wins. A radius of 0
// for the huge orb is replaced in HitRadius.
constexpr GraphicRow kGroups[] = {
    {N(G::kHidden), 2, 1, 2, {0, 0, 0, 0}, {0, 0, 0, 0}, 1.8f, None},
    {N(G::kSmall), 106, 101, 102, {8, 5, 0, 0}, {9, 9, 8, 8}, 2.2f, Small},
    {N(G::kMedium), 112, 107, 108, {7, 4, 0, 0}, {9, 9, 8, 8}, 2.9f, Medium},
    {N(G::kLarge), 118, 113, 114, {5, 3, 0, 0}, {9, 9, 8, 8}, 4.5f, Large},
    {N(G::kHuge), 124, 119, 120, {3, 1, 0, 0}, {9, 9, 8, 8}, 6.4f, Huge},
    {N(G::kRice), 205, 201, 202, {8, 4, 0, 0}, {9, 9, 8, 8}, 2.7f, Rice},
    {N(G::kLongGrain), 211, 207, 208, {4, 1, 0, 0}, {9, 9, 8, 8}, 5.0f, LongGrain},
    {N(G::kNeedle), 217, 213, 214, {9, 5, 0, 0}, {9, 9, 8, 8}, 1.8f, Needle},
    {N(G::kDrop), 224, 221, 222, {6, 3, 5, 2}, {9, 9, 8, 8}, 3.2f, Drop},
    {N(G::kOrb), 234, 231, 232, {7, 4, 6, 3}, {9, 9, 8, 8}, 3.2f, Orb},
    {N(G::kOrbBig), 238, 235, 236, {5, 2, 4, 1}, {9, 9, 8, 8}, 4.0f, OrbBig},
    {N(G::kNeedleGlow), 244, 241, 242, {8, 6, 7, 5}, {9, 9, 8, 8}, 1.8f, NeedleAdd},
    {N(G::kSpin), 254, 251, 252, {6, 3, 0, 0}, {9, 9, 8, 8}, 3.5f, Spin},
    {N(G::kFire), 263, 261, 262, {6, 5, 1, 1}, {9, 9, 8, 8}, 3.4f, Fire},
    {N(G::kDagger), 305, 301, 302, {7, 4, 0, 0}, {7, 4, 0, 0}, 2.8f, Dagger},
    {N(G::kArrow), 310, 306, 307, {7, 4, 0, 0}, {9, 9, 8, 8}, 2.8f, Arrow},
    {N(G::kBigOrb), 322, 321, 322, {1, 1, 0, 0}, {1, 1, 0, 0}, 18.0f, BigOrb},
    {N(G::kHalo), 332, 331, 332, {9, 8, 4, 3}, {9, 8, 4, 3}, 4.5f, Halo},
    {N(G::kHalo + 4), 335, 0, 0, {9, 8, 4, 3}, {9, 8, 4, 3}, 4.5f, Halo},
    {N(G::kHugeOrb), 336, 0, 0, {1, 1, 1, 1}, {1, 1, 1, 1}, 0.0f, HugeOrb},   // radius by height
    {N(G::kAster), 341, 0, 0, {2, 2, 1, 1}, {2, 2, 1, 1}, 10.0f, Aster},
    {N(G::kFadeSmall), 403, 401, 402, {8, 5, 0, 0}, {9, 9, 8, 8}, 2.2f, FadeSmall},
    {N(G::kFadeMedium), 408, 406, 407, {7, 4, 0, 0}, {9, 9, 8, 8}, 2.9f, FadeMedium},
    {N(G::kFadeLarge), 413, 411, 412, {5, 3, 0, 0}, {9, 9, 8, 8}, 4.5f, FadeLarge},
    {N(G::kFadeRice), 418, 416, 417, {8, 4, 0, 0}, {9, 9, 8, 8}, 2.7f, FadeRice},
    {N(G::kHiddenMedium), 422, 421, 422, {7, 4, 6, 3}, {7, 4, 6, 3}, 3.2f, None},
    {423, 423, 0, 0, {0, 0, 0, 0}, {0, 0, 0, 0}, 3.2f, None},
    {N(G::kBeam), 432, 431, 432, {2, 2, 1, 1}, {2, 2, 1, 1}, 6.0f, Beam},
    {433, 433, 0, 0, {0, 0, 0, 0}, {0, 0, 0, 0}, 6.0f, Beam},
    {434, 434, 0, 0, {9, 9, 8, 8}, {9, 9, 8, 8}, 6.0f, Beam},
    {N(G::kBeamGlow), 444, 441, 442, {2, 2, 1, 1}, {2, 2, 1, 1}, 3.2f, BeamGlow},
    {N(G::kFadeRiceByParam), 453, 451, 452, {8, 4, 0, 0}, {9, 9, 8, 8}, 2.7f, FadeRiceByParam},
    {N(G::kFadeRiceByParam + 3), 455, 0, 0, {8, 7, 0, 0}, {8, 7, 0, 0}, 6.5f, None},
    {N(G::kStar), 502, 501, 502, {8, 7, 0, 0}, {8, 7, 0, 0}, 6.5f, Star},
    {N(G::kStar + 2), 504, 503, 504, {8, 7, 0, 0}, {8, 7, 0, 0}, 3.8f, Star},
    {N(G::kAnchor), 902, 0, 0, {0, 0, 0, 0}, {0, 0, 0, 0}, 0.0f, None},
};

// Groups whose first member the draw counts from, where a row starts later
// (331-335 and 431-434, 451-455 and 501-504 are one group each).
constexpr uint16_t GroupStart(uint16_t g) {
    // For a number inside one of the runs, this returns the run's first number; otherwise it
    // returns 0, meaning the row's own first is used. Example: 433 has a row of its own, but its
    // member index counts from the beam's first number rather than being 0.
    struct Run {
        G first;
        uint16_t last;
    };
    constexpr Run kRuns[] = {{G::kHalo, 335}, {G::kBeam, 434}, {G::kFadeRiceByParam, 455}, {G::kStar, 504},
                             {G::kHiddenMedium, 423}};
    for (const Run& r : kRuns) {
        if (g >= N(r.first) && g <= r.last) return N(r.first);
    }
    return 0;
}

struct GraphicTable {
    EShotGraphic entry[kGraphicTableSize];
};

// The table is built at compile time. Numbers in no row stay zero-initialised: no layers, no
// polarity, radius 0.
constexpr GraphicTable MakeGraphicTable() {
    GraphicTable t{};
    for (const GraphicRow& row : kGroups) {
        for (int g = row.first; g <= row.last; ++g) {
            EShotGraphic& e = t.entry[g];
            const bool inPair = g == row.pairA || g == row.pairB;
            const uint8_t* layers = inPair ? row.pairLayers : row.otherLayers;
            for (int i = 0; i < 4; ++i) e.layers[i] = layers[i];
            e.polarity = g == row.pairA ? 1 : (g == row.pairB ? 2 : 0);
            e.radius = row.radius;
            e.family = row.family;
            const uint16_t start = GroupStart(static_cast<uint16_t>(g));
            e.member = static_cast<uint8_t>(g - (start ? start : row.first));
        }
    }
    return t;
}

constexpr GraphicTable kGraphicTable = MakeGraphicTable();
constexpr EShotGraphic kNoGraphic{};

}  // namespace

const EShotGraphic& EShotGraphicOf(BulletGraphic graphic) {
    const uint16_t n = graphic.Number();
    return n < kGraphicTableSize ? kGraphicTable.entry[n] : kNoGraphic;
}

// ---- the bullet ------------------------------------------------------------------------

EShot::EShot(const EShotParam& p, uint8_t autoLayers, const uint8_t* layers) {
    x = p.x;
    y = p.y;
    vx = p.vx;
    vy = p.vy;
    movement = p.movement;
    valueClass = p.valueClass;
    graphic = p.graphic;
    param1 = p.param1;
    param2 = p.param2;
    param3 = p.param3;
    iparam1 = p.iparam1;
    iparam2 = p.iparam2;
    // Of reads the target's present position. The handle is then set back to p.target as given,
    // and when it no longer resolves, the position saved in the parameters is used.
    target = CharacterRef::Of(p.target.Get());
    target.handle = p.target;
    if (!p.target.Get()) {
        target.lastX = p.targetLastX;
        target.lastY = p.targetLastY;
    }
    // rideOn gets no saved-position fallback.
    rideOn = CharacterRef::Of(p.rideOn.Get());
    rideOn.handle = p.rideOn;
    group = p.group;
    delay = p.delay;
    age = 0;
    grazed = 0;
    state = AttackState::Normal;
    const EShotGraphic& g = EShotGraphicOf(graphic);
    polarityA = g.polarity == 1 ? 1 : 0;
    polarityB = g.polarity == 2 ? 1 : 0;
    // The three anchor numbers are harmless and indestructible; every number up to the hidden
    // group's second pair member is only harmless.
    if (graphic >= G::kAnchor && graphic <= G::kAnchor + 2) {
        flags = AttackFlag::Harmless | AttackFlag::Indestructible;
    } else if (graphic <= PairB(G::kHidden)) {
        flags = AttackFlag::Harmless;
    } else {
        flags = 0;
    }
    // Without autoLayers and with no array, the layer fields keep their defaults.
    if (autoLayers) {
        SetupGraphic();
    } else if (layers) {
        layerPart1 = layers[0];
        layerPart1SeeThrough = layers[1];
        layerPart2 = layers[2];
        layerPart2SeeThrough = layers[3];
    }
}

void EShot::SetupGraphic() {
    const EShotGraphic& g = EShotGraphicOf(graphic);
    layerPart1 = g.layers[0];
    layerPart1SeeThrough = g.layers[1];
    layerPart2 = g.layers[2];
    layerPart2SeeThrough = g.layers[3];
}

float EShot::HitRadius() const {
    // The huge orb shrinks as it descends: 77 at y = 0 and 77 - 0.14 * 450 = 14 from y = 450 down.
    if (graphic == G::kHugeOrb) {
        const float h = y < 450 ? y : 450.0f;
        return Sub(77, Mul(0.14, h));
    }
    return EShotGraphicOf(graphic).radius;
}

namespace {

// Base gauge value of a value class.
float BaseValue(int32_t c) {
    // Class 11 never gets here; GaugeValue returns 1 for it first.
    switch (c) {
    case 1: case 2: case 3: return 40;
    case 4: case 5: case 6: return 30;
    case 7: case 8: case 9: return 15;
    case 10: return 2.5f;
    case 12: return 100;
    case 13: return 200;
    case 14: return 10;
    case 15: return 4;
    case 16: return 6;
    case 17: return 35;
    case 18: return 12;
    case 19: return 20;
    default: return 50;   // 0, 20 and above
    }
}

// Value class after a cancel mode (1, 2, 3).
int32_t CancelledClass(int32_t c, int32_t mode) {
    // Example: class 5 with mode 2 gives 18, and class 6 with mode 1 gives 16. Class 1 with mode 3
    // gives 20, which BaseValue values at 50.
    if (c == 10 || c == 11) return c;
    if (c == 2 || c == 5 || c == 8) return 12 + 3 * mode;
    if (c == 3 || c == 6 || c == 9) return 13 + 3 * mode;
    return 11 + 3 * mode;
}

}  // namespace

// Example: class 1 (40) at difficulty 2 with character 0 and radius 2.2 gives 40 * 5.2 / 2.9 =
// 71.7, times 2.8 = 200.8, which becomes 200.
uint16_t EShot::GaugeValue() const {
    if (valueClass == 11) return 1;
    float v = BaseValue(valueClass);
    // Class 10 is not scaled by difficulty; difficulty 2 and unknown values are left as they are.
    if (valueClass != 10) {
        switch (g_gameState.difficulty) {
        case 0: v = Mul(v, 2); break;
        case 1: v = Mul(v, 1.4); break;
        case 3: v = Mul(v, 0.7); break;
        case 4: v = Mul(v, 0.5); break;
        case 5: v = Mul(v, 0.35); break;
        default: break;
        }
    }
    if (g_gameState.character == 1) v = Mul(v, 0.75);
    else if (g_gameState.character == 2) v = Mul(v, 1.4f);
    const float r = Add(HitRadius(), 3);
    v = Mul(v, r);
    v = Div(v, 2.9);
    // While a release runs, the value rises by 20%, and by another 10% for character 2.
    if (Field().ReleaseRuns()) {
        v = Mul(v, 1.2);
        if (g_gameState.character == 2) v = Mul(v, 1.1);
    }
    v = Mul(v, 2.8f);
    // The value is truncated and only its low 16 bits are kept; a result of 0 becomes 1, so every
    // bullet is worth something.
    const uint16_t result = static_cast<uint16_t>(static_cast<uint32_t>(vmath::TruncToInt(v)) & 0xFFFF);
    return result == 0 ? 1 : result;
}

void EShot::SetCancelMode1() { valueClass = CancelledClass(valueClass, 1); }
void EShot::SetCancelMode2() { valueClass = CancelledClass(valueClass, 2); }
void EShot::SetCancelMode3() { valueClass = CancelledClass(valueClass, 3); }

// ---- creating bullets ------------------------------------------------------------------

bool EShotSlotFree() { return Field().eshotList.HasFreeSlot(); }

EShot* SpawnEShot(const EShotParam& param, uint8_t autoLayers, const uint8_t* layers) {
    return Field().eshotList.Spawn<EShot>(param, autoLayers, layers);
}

EShotParam EShotAlong(float x, float y, float angle, double speed, BulletGraphic graphic, int32_t movement,
                      int32_t valueClass) {
    // Angle 0 points along +y. The unnamed fields keep their defaults.
    return {.x = x,
            .y = y,
            .vx = Mul(speed, vmath::Sin(angle)),
            .vy = Mul(speed, vmath::Cos(angle)),
            .graphic = graphic,
            .movement = movement,
            .valueClass = valueClass};
}

void FireEShot(const Character& unit, float speed, float angle, BulletGraphic graphic, int32_t valueClass,
               float dx, float dy, uint8_t group) {
    // When the bullet list is full, the shot is silently dropped.
    if (!EShotSlotFree()) return;
    EShotParam p =
        EShotAlong(Add(unit.x, dx), Add(unit.y, dy), angle, speed, graphic, MoveType::kStraight, valueClass);
    p.group = group;
    SpawnEShot(p);
}

void FireAccelEShot(const Character& unit, int32_t valueClass, float startSpeed, float endSpeed,
                    int32_t frames, float angle, BulletGraphic graphic, float dx, float dy) {
    if (!EShotSlotFree()) return;
    // A ramp over fewer than one frame takes one.
    const int32_t n = frames < 1 ? 1 : frames;
    EShotParam p{.x = Add(unit.x, dx), .y = Add(unit.y, dy), .graphic = graphic, .valueClass = valueClass};
    // The per-frame change is (start - end) / n, positive when slowing: start 6, end 2 and 4
    // frames give 1 a frame.
    p.SetMove(MoveRampSpeed(angle, startSpeed, Div(Sub(startSpeed, endSpeed), n), n));
    SpawnEShot(p);
}

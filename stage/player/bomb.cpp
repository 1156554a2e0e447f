// Bombs and bullet clears: their lives, their following, their own particles, shots
// and sounds, and what each kind does to bullets and laser generators.
#include "stage/bullets/attack.h"

#include "framework/helpers.h"
#include "framework/random.h"
#include "framework/resources.h"
#include "framework/vmath.h"
#include "stage/bullets/laser.h"
#include "stage/effects/messages.h"
#include "stage/effects/particle.h"
#include "stage/field.h"
#include "stage/player/bomb.h"
#include "stage/player/ship.h"
#include "stage/player/shot.h"

using vmath::Add;
using vmath::Div;
using vmath::Mul;
using vmath::Sub;

namespace {

float MinF(float a, float b) { return a < b ? a : b; }
float AbsF(float v) { return v < 0 ? -v : v; }

// Takes a particle slot first; only when one is free draws its value and makes it.
void SpawnValuedParticle(ParticleKind kind, float x, float y, int32_t valueRange) {
    StageField& s = Field();
    if (!s.particleList.HasFreeSlot()) return;
    const int32_t value = GetRandomUpTo(valueRange);
    s.particleList.Spawn(kind, x, y, 0.0f, 0.0f, value);
}

}  // namespace

// Erase, Silent, Collect, AttackEnd and ShipDeath live for their duration in frames. Every other
// kind has a fixed life, so its duration is free to carry a radius, polarity, group tag or emitter
// number.
int32_t MyBomb::Lifetime() const {
    using K = MyBombKind;
    switch (kind) {
    case K::Erase: case K::Silent: case K::Collect: case K::AttackEnd: case K::ShipDeath: return duration;
    case K::Release: case K::PolarityA: case K::PolarityB: case K::Both: return 30;
    case K::Group: return 2;
    case K::Bravika: return 360;
    case K::Peldrin: return 300;
    case K::Quorra: return 240;
    case K::Fenwyl: return 180;
    case K::Dallimer: return 150;
    }
    // A value outside the named kinds gets no life, so Update returns false on its first frame
    // (age 1 is not below 0).
    return 0;
}

// Age is raised before Follow and MakeEffects, so the first frame runs with age 1. The bomb's last
// frame is the one on which age reaches Lifetime: a 30-frame kind runs its effects for ages 1 to
// 30.
bool MyBomb::Update() {
    ++age;
    Follow();
    MakeEffects();
    return age < Lifetime();
}

void MyBomb::Follow() {
    // Only Bravika and Quorra move. Bravika, and Quorra's emitter 0, sit on the owner itself.
    if (kind != MyBombKind::Bravika && kind != MyBombKind::Quorra) return;
    // An owner that is gone leaves the bomb where it last stood.
    const Character* owner = ship.Get();
    if (!owner) return;
    if (kind == MyBombKind::Bravika || duration == 0) {
        x = owner->x;
        y = owner->y;
        return;
    }
    // The side emitters need the sprite offsets that only a MyShip has, so any other owner leaves
    // them where they stand.
    const MyShip* s = dynamic_cast<const MyShip*>(owner);
    if (!s) return;
    // The side blasts stand at the options and slide inward by up to 60 px.
    const int32_t slide = age - 20 < 0 ? 0 : (age - 20 > 60 ? 60 : age - 20);
    if (duration == 1) {
        const float out = Add(s->x, s->spriteX);
        x = Sub(out, static_cast<float>(slide));
    } else {
        const float out = Sub(s->x, s->spriteX);
        x = Add(out, static_cast<float>(slide));
    }
    y = Add(s->y, s->spriteY);
}

void MyBomb::MakeEffects() {
    StageField& s = Field();
    switch (kind) {
    case MyBombKind::Collect:
        // The field's absorb tallies are reset when two frames remain. That is one frame ahead of
        // the frame with one remaining, on which HitBullet reports Collect.
        if (RemainingFrames() == 2) {
            s.absorbCount = 0;
            s.absorbValueSum = 0;
        }
        break;
    case MyBombKind::Bravika: {
        if (age == 1) PlaySe(SE_Bomb_Bravika1, true);
        if (age == 30) {
            SpawnInformation(CaptionKind::BombBravika, 0);
            PlaySe(SE_Bomb_Bravika2, true);
        }
        // Sounds come at ages 1 and 30. Glow and shots run only on ages 31 to 339, the span in
        // which HitBullet also cancels.
        if (age < 31 || age > 339) break;
        const float top = Sub(y, 60.0);
        if (s.particleList.HasFreeSlot()) {
            const float r = RandomSigned();
            s.particleList.Spawn(ParticleKind::kBombGlow, x, top, Mul(3.0, r), 0.0f, 0);
        }
        // One upward shot every third frame gives at most 103 shots, on ages 33 to 339. The random
        // number is drawn only once a slot is free.
        if (age % 3 == 0 && s.myShotList.HasFreeSlot()) {
            const float r = RandomSigned();
            s.myShotList.Spawn(1, x, top, Mul(3.0, r), -8.0f, 0);
        }
        break;
    }
    case MyBombKind::Peldrin:
        // Three short rays a frame until age 240, and four long ones a frame while age is below
        // 180.
        if (age < 240) {
            for (int32_t i = 0; i < 3; ++i) SpawnValuedParticle(ParticleKind::kBombRay, x, y, 999);
            if (age < 180) {
                for (int32_t i = 0; i < 4; ++i) SpawnValuedParticle(ParticleKind::kBombRayLong, x, y, 999);
            }
        }
        // Bursts of eight streaks come on ages 11, 16, …, 296. Past age 180 each streak starts
        // aged age − 180: at age 246 it is born at 66.
        if (age > 10 && age < 300 && age % 5 == 1) {
            // Eight rays turning out of the blast, born old once it wanes.
            const int32_t born = age - 180 > 0 ? age - 180 : 0;
            for (int32_t o = 0; o < 1000; o += 125) {
                // The fifth argument is the streak's slot (0, 125, …, 875) plus (3·age) mod 124.
                // At age 41 every streak gains 123, and the gain changes from burst to burst.
                s.particleList.Spawn(ParticleKind::kBombStreak, x, y, born, o + (3 * age) % 124, 0.0f, 0.0f);
            }
        }
        break;
    case MyBombKind::Fenwyl: {
        // Debris runs only in the last 40 frames of the 180-frame life.
        if (age <= 140) break;
        // Debris thrown up the beam from below.
        struct Debris {
            ParticleKind kind;
            int32_t spread;
        };
        static const Debris kDebris[3] = {
            {ParticleKind::kDebris, 8}, {ParticleKind::kDebrisFloating, 12}, {ParticleKind::kDebrisFast, 20}};
        // The debris rows start at 54·(150 − age): 486 at age 141, 0 at age 150, −1620 at age 180.
        // So each frame the source climbs 54 px.
        const float rise = static_cast<float>(54 * (150 - age));
        // Up to nine particles a frame: three rows times three kinds. Sideways spread is i·spread,
        // reaching ±60 px for the fast kind in row 3. Nothing is drawn from the random stream when
        // the pool is full.
        for (int32_t i = 1; i <= 3; ++i) {
            for (const auto& d : kDebris) {
                if (!s.particleList.HasFreeSlot()) continue;
                const float r1 = RandomSigned();
                const float r2 = RandomSigned();
                const int32_t c = GetRandomUpTo(299);
                const float px = Add(x, Mul(static_cast<float>(i * d.spread), r2));
                const float py = Add(rise, Mul(30.0, r1));
                s.particleList.Spawn(d.kind, px, py, 0.0f, 0.0f, c);
            }
        }
        break;
    }
    case MyBombKind::Dallimer:
        // Stars fall only during the first 49 frames, two per frame.
        if (age >= 50) break;
        for (int32_t i = 0; i < 2; ++i) {
            // r runs from about −50 to 50, so phi spans about −π to π. This number is drawn before
            // the slot check; the colour is drawn only after it.
            const int32_t r = GetRandomUpTo(100) - 50;
            const float phi = Div(Mul(vmath::kPi, static_cast<float>(r)), 50.0);
            if (!s.particleList.HasFreeSlot()) continue;
            const int32_t c = GetRandomUpTo(299);
            // The ring radius cycles 50, 80, 110 with age mod 3. For example, age 4 gives 80.
            const float rho = static_cast<float>(50 + 30 * (age % 3));
            const float px = Add(x, Mul(rho, vmath::Sin(phi)));
            const float py = Add(y, Mul(rho, vmath::Cos(phi)));
            s.particleList.Spawn(ParticleKind::kBombStar, px, py, 0.0f, 0.0f, c);
        }
        break;
    default: break;
    }
}

float MyBomb::SweepRadius() const {
    // A duration of zero or less gives no ring instead of dividing by zero.
    if (duration <= 0) return 0;
    // The ring grows linearly to 1125 px over the duration. With duration 90 at age 30, the radius
    // is 375.
    return Div(static_cast<float>(age * 1125), static_cast<float>(duration));
}

int32_t MyBomb::HitBullet(Attack& b) const {
    // Bullets with flag 0x04 are out of reach of every kind.
    if (b.flags & 0x04) return BombHit::None;
    // Collection comes before the flag-3 rule: a flag-3 bullet that an attack end or a
    // release cancelled is a cancel point like any other and must be collectable, or
    // it would hang in the field until the stage ends.
    if (kind == MyBombKind::Collect) {
        return b.state == AttackState::Cancelled && RemainingFrames() == 1 ? BombHit::Collect : BombHit::None;
    }
    // Flag 0x08 bullets can be cancelled only by AttackEnd and Release. Collect was already
    // handled above.
    if ((b.flags & 0x08) && kind != MyBombKind::AttackEnd && kind != MyBombKind::Release) return BombHit::None;
    // From here on, only bullets in the Normal state are touched. Erased or already cancelled
    // bullets are skipped.
    if (b.state != AttackState::Normal) return BombHit::None;
    // The distance only for the kinds that reach by it (the pass meets every bullet
    // with every bomb).
    const auto distance = [&] { return GetDistance(x, y, b.x, b.y); };
    switch (kind) {
    case MyBombKind::Erase:
        return distance() < SweepRadius() ? BombHit::Erase : BombHit::None;
    case MyBombKind::AttackEnd:
        if (!(distance() < SweepRadius())) return BombHit::None;
        b.SetCancelMode1();
        return BombHit::Cancel;
    case MyBombKind::ShipDeath:
        if (!(distance() < SweepRadius())) return BombHit::None;
        b.SetCancelMode2();
        return BombHit::Cancel;
    case MyBombKind::Release: {
        // Release duration 0 cancels bullets that lack polarity A, and duration 1 those that lack
        // polarity B. Any other value cancels nothing. The reach is a fixed 120 px.
        const bool lacks = duration == 0 ? !b.polarityA : (duration == 1 ? !b.polarityB : false);
        return lacks && distance() < 120 ? BombHit::Cancel : BombHit::None;
    }
    case MyBombKind::PolarityA:
        // For the enemy-death kinds, duration is the cancelling radius in pixels.
        return b.polarityA && distance() < static_cast<float>(duration) ? BombHit::Cancel : BombHit::None;
    case MyBombKind::PolarityB:
        return b.polarityB && distance() < static_cast<float>(duration) ? BombHit::Cancel : BombHit::None;
    case MyBombKind::Both:
        return distance() < static_cast<float>(duration) ? BombHit::Cancel : BombHit::None;
    case MyBombKind::Group:
        // Group reaches every bullet carrying its tag, at any distance, during its two frames of
        // life.
        if (static_cast<int32_t>(b.group) != duration) return BombHit::None;
        b.SetCancelMode1();
        return BombHit::Cancel;
    case MyBombKind::Bravika: {
        if (age < 31) return BombHit::None;
        // Everything above a parabola opening downward from the ship.
        const float dx = Sub(x, b.x);
        const float sq = Mul(dx, dx);
        // The parabola drops 0.0135·dx² from the bomb. A bullet 100 px to the side must be above y
        // − 135; at 200 px it must be above y − 540.
        const float drop = Mul(0.0135, sq);
        if (!(b.y < Sub(y, drop))) return BombHit::None;
        b.SetCancelMode1();
        return BombHit::Cancel;
    }
    case MyBombKind::Peldrin: {
        // The radius grows linearly to 145 over 60 frames. At age 30 it is 72.5.
        const float grow = MinF(Div(static_cast<float>(age), 60.0), 1.0f);
        if (!(distance() < Mul(grow, 145.0))) return BombHit::None;
        b.SetCancelMode2();
        return BombHit::Cancel;
    }
    case MyBombKind::Quorra: {
        const float ageF = static_cast<float>(age);
        // The radius is 50·min(0.0012·age², 3). At age 25 it is 37.5; from age 50 on it stays at
        // 150.
        const float grow = MinF(Mul(0.0012, Mul(ageF, ageF)), 3.0f);
        if (!(distance() < Mul(grow, 50.0))) return BombHit::None;
        b.SetCancelMode2();
        return BombHit::Cancel;
    }
    case MyBombKind::Fenwyl: {
        const int32_t left = RemainingFrames();
        // The column is checked only in x. Its half-width is 50, widening by 2 px a frame in the
        // last 30 frames: 110 when none remain.
        const float w = left > 30 ? 50.0f : static_cast<float>(50 + 2 * (30 - left));
        if (!(AbsF(Sub(x, b.x)) < w)) return BombHit::None;
        b.SetCancelMode1();
        return BombHit::Cancel;
    }
    case MyBombKind::Dallimer:
        // Every normal bullet on the field is cancelled, with no distance test, until 30 frames
        // remain (ages below 120 of 150).
        if (RemainingFrames() <= 30) return BombHit::None;
        b.SetCancelMode1();
        return BombHit::Cancel;
    default: return BombHit::None;
    }
}

bool MyBomb::CutGenerator(PLaserGenerator& g) const {
    // Only the three sweeping-ring kinds cut generators.
    if (kind != MyBombKind::Erase && kind != MyBombKind::AttackEnd && kind != MyBombKind::ShipDeath) return false;
    if (!(GetDistance(x, y, g.x, g.y) < SweepRadius())) return false;
    // Cut is raised to at least 9999; a larger value is kept.
    if (g.cut < 9999) g.cut = 9999;
    return true;
}

void SpawnStageBomb(MyBombKind kind, float x, float y, int32_t duration) {
    Field().myBombList.Spawn(kind, x, y, duration);
}

void SpawnBomb(MyBombKind kind, float x, float y, int32_t duration, const Character* owner) {
    // For AttackEnd and ShipDeath with an owner, the x and y passed in are ignored.
    if (owner && (kind == MyBombKind::AttackEnd || kind == MyBombKind::ShipDeath)) {
        // The clear of a finished attack or a dying ship grows from where its owner stands.
        x = owner->x;
        y = owner->y;
    }
    MyBomb* b = Field().myBombList.Spawn(kind, x, y, duration);
    // The owner handle is set only when the pool gave a bomb.
    if (b) b->ship = Handle<Character>::Of(owner);
}

/*
 * Drives the test shooter. A table of movement samples, one bullet per movement type, is turned
 * into EShotParam records and spawned together. Laser generators are laid with settings that vary
 * by path mode. RunTestShooter schedules samples, lasers, an anchored laser and particles by step
 * number. FillPeakLoad fills the bullet, generator and particle pools from a file-local generator.
 * That generator's state carries over between calls, so the fill depends on every earlier draw.
 */
#include "test_shooter.h"

#include "framework/resources.h"
#include "play/stage_scene.h"
#include "stage/bullets/attack.h"
#include "stage/bullets/laser.h"
#include "stage/effects/particle.h"

namespace {

// This is used as a sample's param2 (movement 51).
constexpr float kPi = 3.14159f;

// A sample at the default place: spread over the upper field by type.
MovementSample At(int32_t m, float vx, float vy, float p1 = 0, float p2 = 0, float p3 = 0, int32_t i1 = 0,
                  int32_t i2 = 0, uint16_t graphic = 0, uint8_t delay = 0, bool target = false) {
    // The x spreads as 40 + (m*37) % 340, giving 40..379. The y steps by 25 through 60..160. For
    // example, m = 10 gives x 70, y 60.
    const float x = 40 + static_cast<float>((m * 37) % 340);
    const float y = 60 + static_cast<float>((m % 5) * 25);
    return {m, x, y, vx, vy, p1, p2, p3, i1, i2, graphic, delay, target};
}

// This keeps the sample's other settings and only moves it; samples 26..29 use it to start near
// the left edge.
MovementSample Placed(MovementSample s, float x, float y) {
    s.x = x;
    s.y = y;
    return s;
}

}  // namespace

// The arguments follow At: movement, vx, vy, p1..p3, i1, i2 and the graphic number, then the delay
// and targetShip where given.
const MovementSample kMovementSamples[] = {
    At(0, 1, 2, 0, 0, 0, 0, 0, 101),
    At(1, 0, 1, -1, 3, 0, 0, 0, 102),
    At(2, 0, 0, 3, 0.5f, 0, 0, 0, 103),
    At(3, -1, 2.5f, 0, 0, 0, 0, 0, 107),
    At(4, 0, 0, 3, -0.4f, 0, 50, 0, 108),
    At(5, 0, 3, 0.05f, 0, 0, 0, 0, 113),
    At(6, 0, 3, 0.05f, 0, 0, 40, 0, 114),
    At(7, 0, 3, -0.04f, 4, 0, 30, 0, 119),
    At(8, 0, 3, 0.1f, 0.002f, 0, 60, 0, 120),
    At(9, 0, 0.5f, 0, 0, 0, 0, 0, 201),
    At(10, 0, 3, 0, 0, 0, 30, 0, 202),
    At(11, 0, 0.5f, 3, 0, 0, 20, 0, 207),
    At(12, 0, 0, 1, 0.2f, 0.03f, 0, 0, 208),
    At(13, 0.5f, 1, 1.02f, 0, 0, 0, 0, 213),
    At(14, 0, 0, 1, 0.3f, 0.05f, 20, 40, 214),
    At(15, 0, 0, 0.2f, 4, 0.1f, 30, 0, 221),
    At(16, 0, 0, -0.2f, 0.5f, -0.05f, 30, 20, 222),
    At(17, 1, -3, 0.08f, 0, 0, 0, 0, 231),
    At(18, 0.5f, -2, 0.1f, 3, 0, 0, 0, 232),
    At(19, 0, 0, 0.3f, 0.4f, 0.97f, 0, 0, 235),
    At(20, 0, 1, 3, 0, 0, 22, 60, 236),
    At(21, 0, 4, 2, 0.3f, 0, 2, 40, 241),
    At(22, 0, 1, 2.5f, 0, 0, 0, 0, 242, 3),
    At(23, 0, 0, 2, 400, 300, 0, 0, 251),
    At(24, 0, 0, 2.5f, 0.5f, 0, 0, 0, 252),
    At(25, 0, 0, 2, 0.3f, 0, 0, 0, 261),
    Placed(At(26, -3, 1, 0, 0, 0, 102, 0, 262), 20, 100),
    Placed(At(27, -2, 0.5f, 3, 0, 0, 203, 0, 301), 15, 140),
    Placed(At(28, -4, -2, 0, 0, 0, 3, 0, 302), 30, 40),
    Placed(At(29, -3, 1, 2.5f, 0.3f, 0, 0, 0, 306), 10, 200),
    At(30, 0, 0, 0.3f, 0.5f, 3, 60, 40, 307),
    At(31, 0, 0, 0.2f, 1.0f, 3, 50, 40, 321),
    At(32, 0, 0, 0.4f, 40, 3, 203, 40, 322),
    At(33, 0.6f, 0.8f, 0.1f, 40, 3, 203, 40, 331),
    At(34, 0, 0, -0.3f, 0.6f, 2.5f, 50, 30, 332),
    At(35, 0.5f, 2, 0, 0, 0, 0, 0, 335),
    At(36, 0, 0, 0.1f, 3, 0.05f, 30, 40, 336),
    At(37, 0, 0, -0.1f, 3, 2, 30, 20, 341),
    At(38, 0, 0, 0, 40, 30, 200, 90, 401, 0, true),
    At(39, 0, 0, 10, 0, 50, 60, 120, 402, 0, true),
    At(40, 0, 1.5f, 2, 1, 0, 10, 101, 406),
    At(41, 0.5f, 10.5f, 3, 1, 0.1f, 5, 107, 407),
    At(42, 0, 0, 3, 0.5f, 0, 30, 201, 411, 0, true),
    At(43, 0, 0, 3, 0.2f, 0.3f, 25, 0, 412, 0, true),
    At(44, 0, 0, 3, 0.5f, 0, 40, 7, 416),
    At(45, 0, 0, 0.5f, -2.5f, 4, 40, 3, 417),
    At(46, 0, 0, -0.7f, 2.6f, 5, 30, 2, 431),
    At(47, 0, 0, 1.2f, -0.5f, 6, 50, 4, 432),
    At(48, 0, 0, 0, 3, 0.02f, 40, 120, 441),
    At(49, 0.5f, 1, 3, 0, 100, 15, 5, 442),
    At(50, 0, 2, 0, 0, 5, 0, 0, 451),
    At(51, 0, 0, 3, kPi, 0.05f, 10, 0, 452),
    At(52, 0, 0, 0.05f, 10, 0, 60, 0, 501, 0, true),
    At(53, 1, 3, 0, 0, 0, 50, 0, 502),
    At(54, -0.5f, 2, 0, 0, 0, 0, 0, 503),
    At(55, 0.5f, 2, 0, 0, 0, 0, 0, 504),
    At(56, 0, 2, 0, 0, 0, 0, 0, 105),
    At(57, 1, -5, 2, 0.1f, 3, 0, 0, 111),
    At(58, 0, 1, 0, 0, 0, 0, 30, 117),
    At(59, 0, 5, 0, 0, 0, 0, 0, 123),
    At(60, 0, 0, 0, 60, 0.05f, 0, 0, 204, 0, true),
    At(61, 0, 0, 1, 80, -0.03f, 0, 0, 209, 0, true),
    At(62, 0, 0, 0, 0.04f, 80, 60, 300, 215, 0, true),
    At(63, 0, 0, 0.5f, 40, 0.3f, 40, 113, 223),
    At(64, 0, 0, 0.2f, 2, 0, 0, 0, 233),
    At(65, 0, 0, 3, 0, 0, 30, 0, 243),
    At(66, 0, 0, 30, -40, 0, 0, 50, 253, 0, true),
    At(67, 0, 2, 0, 0, 0, 0, 0, 101),
    At(69, 0.3f, 2, 0, 0, 0, 0, 0, 263),
};
// The count comes from the array's size, so adding a row needs no other change.
const int kMovementSampleCount = static_cast<int>(sizeof kMovementSamples / sizeof kMovementSamples[0]);

EShotParam SampleParam(const Scene_Stage& stage, const MovementSample& s) {
    EShotParam p;
    p.x = s.x;
    p.y = s.y;
    p.vx = s.vx;
    p.vy = s.vy;
    p.movement = s.movement;
    p.param1 = s.p1;
    p.param2 = s.p2;
    p.param3 = s.p3;
    p.iparam1 = s.i1;
    p.iparam2 = s.i2;
    p.graphic = BulletGraphic::FromNumber(s.graphic);
    p.delay = s.delay;
    if (s.targetShip) {
        const Character* ship = stage.Ship();
        // When a sample targets the ship, both target and rideOn point at it.
        p.target = Handle<Character>::Of(ship);
        p.rideOn = p.target;
    }
    return p;
}

void FireMovementSamples(Scene_Stage& stage) {
    for (int i = 0; i < kMovementSampleCount; ++i) stage.eshotList.Spawn<EShot>(SampleParam(stage, kMovementSamples[i]), 1, nullptr);
}

PLaserGenerator* LayTestLaser(Scene_Stage& stage, float x, float y, int32_t kind, int32_t nodeMode,
                              int32_t pathMode, float heading, float speed) {
    // The free slot is checked first, so a full pool gives null instead of a spawn.
    if (!stage.generatorList.HasFreeSlot()) return nullptr;
    PLaserGenerator* g = stage.generatorList.Spawn();
    g->x = x;
    g->y = y;
    g->duration = 100;
    g->cooldown = 40;
    g->endLength = 20;
    g->pathMode = static_cast<uint8_t>(pathMode);
    g->nodeMode = nodeMode;
    g->kind = kind;
    g->owner = Handle<Character>::Of(stage.Ship());
    g->heading = heading;
    g->speed = speed;
    g->timeParam = 80;
    // The step depends on the path mode: 60 for mode 1, 1.0 for mode 5 and 0.01 for the others.
    g->step = pathMode == 1 ? 60.0f : (pathMode == 5 ? 1.0f : 0.01f);
    // Kinds up to 19 get polarity A when kind % 4 is 0 (kind 0) and polarity B when it is 1 (kinds
    // 9, 13, 17). Kind 2 gets neither.
    g->polarityA = kind % 4 == 0 && kind <= 19;
    g->polarityB = kind % 4 == 1 && kind <= 19;
    return g;
}

void RunTestShooter(Scene_Stage& stage, int32_t step) {
    // The samples fire at steps 1, 91, 181 and so on; the lasers at 30, 270, 510; the anchored
    // pair at 50, 350; and the particles at 60, 180, 300.
    if (step % 90 == 1) FireMovementSamples(stage);
    if (step % 240 == 30) {
        // Across these six calls, path modes 0..5 and node modes 0..5 each appear once.
        LayTestLaser(stage, 60, 40, 0, 0, 0, 0.3f, 6);
        LayTestLaser(stage, 380, 60, 4, 3, 2, -0.2f, 0);
        LayTestLaser(stage, 0, 0, 9, 2, 1, 0.5f, 5);
        LayTestLaser(stage, 0, 0, 17, 4, 4, 3.0f, 0);
        LayTestLaser(stage, 200, 20, 13, 5, 5, 0.0f, 4);
        LayTestLaser(stage, 0, 0, 2, 1, 3, 1.5f, 3);
    }
    if (step % 300 == 50) {
        EShotParam a;
        a.x = 30;
        a.y = 200;
        a.vx = -4;
        a.vy = -1;
        a.graphic = BulletFamily::kAnchor;
        a.movement = 0;
        // b copies a, so both anchors move at (-4, -1) and stay 40 px apart in x and 10 in y.
        EShotParam b = a;
        b.x = 70;
        b.y = 210;
        EShot* lead = stage.eshotList.Spawn<EShot>(a, 1, nullptr);
        EShot* trail = stage.eshotList.Spawn<EShot>(b, 1, nullptr);
        // The laser is strung between the lead and trail anchors.
        stage.laserList.Spawn<Laser>(lead, trail, 13, 10);
    }
    if (step % 120 == 60) {
        using P = ParticleKind;
        Pool<Particle>& pool = stage.particleList;
        // Only the absorb-level and aura kinds below are tied to the ship.
        const Handle<Character> ship = Handle<Character>::Of(stage.Ship());
        pool.Spawn(P::kHomingBurst, 210.0f, 270.0f);
        pool.Spawn(P::kSparkMaker, 100.0f, 300.0f);
        pool.Spawn(P::kBurstMaker, 300.0f, 200.0f);
        pool.Spawn(P::kRingMaker, 150.0f, 150.0f);
        pool.Spawn(P::kGrazeStreak, 200.0f, 480.0f);
        pool.Spawn(P::kGrazeRound, 220.0f, 480.0f);
        pool.Spawn(P::kAbsorbLevel, 210.0f, 490.0f, 2, ship);
        pool.Spawn(P::kAuraMark, 210.0f, 490.0f, 1000, ship);
        pool.Spawn(P::kShotThrow, 120.0f, 100.0f, 0.0f, 0.0f);
        pool.Spawn(P::kCountdown, 50.0f, 50.0f, 40, 0, 0.0f, 0.0f);
        pool.Spawn(P::kTwinkleLoop, 60.0f, 60.0f);
        pool.Spawn(P::kBombRay, 200.0f, 300.0f, 0, 250, 0.0f, 0.0f);
        pool.Spawn(P::kPetal, 100.0f, 0.0f, 0, 17, 0.0f, 0.0f);
    }
}

namespace {

// The state is shared by every FillPeakLoad call and advances on each Next, so the order and
// number of draws fix the whole fill.
uint32_t g_fill = 12345;
int Next(int n) {
    g_fill = g_fill * 1664525u + 1013904223u;
    // The low 8 bits are dropped before the modulo. n must be positive; for example, Next(7) gives
    // 0..6.
    return static_cast<int>((g_fill >> 8) % static_cast<uint32_t>(n));
}

}  // namespace

void FillPeakLoad(Scene_Stage& stage) {
    const Character* ship = stage.Ship();
    const Handle<Character> shipHandle = Handle<Character>::Of(ship);
    // Without a ship, the bullets gather around (210, 400).
    const float sx = ship ? ship->x : 210;
    const float sy = ship ? ship->y : 400;
    static const uint16_t kGraphics[] = {101, 102, 107, 108, 113, 119, 201, 202, 207, 213, 221, 222, 231,
                                         235, 241, 251, 261, 301, 306, 331, 401, 411, 416, 441, 451, 503};
    static const int32_t kMoves[] = {60, 61, 5, 38, 62, 10, 59};
    while (stage.eshotList.HasFreeSlot()) {
        EShotParam p;
        // The modulo 7 and 26 here match the kMoves and kGraphics lengths.
        const int32_t m = kMoves[Next(7)];
        p.movement = m;
        p.graphic = BulletGraphic::FromNumber(kGraphics[Next(26)]);
        // Bullets start within x sx-200..sx+199 and y sy-399..sy, at or above the ship.
        p.x = sx + static_cast<float>(Next(400) - 200);
        p.y = sy - static_cast<float>(Next(400));
        // Each velocity component is -1.00..0.99.
        p.vx = static_cast<float>(Next(200) - 100) / 100;
        p.vy = static_cast<float>(Next(200) - 100) / 100;
        p.target = shipHandle;
        // Param1 is an angle of 0..6.27 rad.
        p.param1 = static_cast<float>(Next(628)) / 100;
        p.param2 = static_cast<float>(20 + Next(180));
        // Movement 62 repeats param2 as param3; the other movements get -0.020..0.019.
        p.param3 = m == 62 ? p.param2 : static_cast<float>(Next(40) - 20) / 1000;
        // Movement 38 gets fixed iparams of 100000 and 120; the others get 60..119 and 400.
        p.iparam1 = m == 38 ? 100000 : 60 + Next(60);
        p.iparam2 = m == 38 ? 120 : 400;
        // This overrides the draw above, but the draw was still taken, so the sequence stays the
        // same.
        if (m == 5) p.param1 = 0.02f;
        stage.eshotList.Spawn<EShot>(p, 1, nullptr);
    }
    // Straight beams from the top turning slowly, their nodes held along the heads'
    // rays (some 45 a beam).
    while (stage.generatorList.Count() < 80 && stage.plaserList.Count() < 2999 && stage.generatorList.HasFreeSlot()) {
        PLaserGenerator* g = stage.generatorList.Spawn();
        g->x = static_cast<float>(20 + Next(380));
        g->y = static_cast<float>(10 + Next(50));
        g->duration = 1000000;
        g->endLength = 30;
        g->pathMode = 2;
        g->nodeMode = Next(2) ? 3 : 4;
        g->kind = Next(20);
        // The heading is -0.60..0.59, and the turn step is -0.0025..0.00225.
        g->heading = static_cast<float>(Next(120) - 60) / 100;
        g->step = static_cast<float>(Next(20) - 10) / 4000;
        // Here kind is 0..19 already, so no upper bound is tested.
        g->polarityA = g->kind % 4 == 0;
        g->polarityB = g->kind % 4 == 1;
    }
    // Particles of the common kinds: shot and graze sparks, debris, stars, dots,
    // petals and a few explosions and glows.
    using P = ParticleKind;
    // The 20 entries match Next(20). The two spark kinds appear twice each, which doubles their
    // share.
    static const ParticleKind kKinds[] = {P::kShotSpark, P::kShotSparkSmall, P::kShotSpark, P::kShotSparkSmall,
                                          P::kGrazeStreak, P::kGrazeRound, P::kDebris, P::kDebrisFloating,
                                          P::kDebrisFast, P::kDeathStar, P::kDeathTuft, P::kDeathFluffDot,
                                          P::kDeathDebris, P::kShotThrow, P::kPetal, P::kDeathExplosion,
                                          P::kBombRayLong, P::kDeathShard, P::kDeathPlumeShard, P::kAbsorbLevel};
    while (stage.particleList.HasFreeSlot()) {
        const ParticleKind kind = kKinds[Next(20)];
        const float x = static_cast<float>(Next(420));
        const float y = static_cast<float>(Next(540));
        // The absorb-level kind takes the handle form with an empty handle. The others get random
        // ints of 0..11 and 0..299.
        if (kind == P::kAbsorbLevel) {
            stage.particleList.Spawn(kind, x, y, 0, Handle<Character>{});
        } else {
            stage.particleList.Spawn(kind, x, y, Next(12), Next(300), 0.0f, 0.0f);
        }
    }
}

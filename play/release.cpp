// The gauge and the release: what the gauge gains and pays, how a release starts,
// runs down with its timer (held while a boss is between attacks) and ends with its
// bonus, and the extra lives the score brings.
#include "framework/game_state.h"
#include "framework/random.h"
#include "framework/resources.h"
#include "framework/vmath.h"
#include "play/stage_scene.h"
#include "stage/rules.h"

using vmath::Add;
using vmath::Mul;

namespace {

constexpr int32_t kReleaseMax = 60000;

}  // namespace

void Scene_Stage::AddGauge(uint16_t a, bool fromShip, bool withBoss, bool raw) {
    GameState& gs = g_gameState;
    MyShip* s = Ship();
    Boss* b = PresentBoss();
    const bool wasReady = IsGaugeReady();
    const bool release = ReleaseRuns();
    int32_t g = release ? vmath::TruncToInt(Mul(a, 1.5)) : a;
    // Outside the normal state the gain is halved once the gauge holds 5000.
    if (s && s->state != ShipState::Normal && gs.gauge > 5000) g = vmath::TruncToInt(Mul(g, 0.5));
    if (fromShip && b && release) b->AddGauge(g);
    if (gs.gauge > kGaugeMax) gs.gauge = kGaugeMax;
    if (b && withBoss && fromShip) g = vmath::TruncToInt(Mul(b->DamageFactor(), g));
    if (raw) g = a;
    if (gs.gauge < kGaugeMax) {
        if (raw || !s || s->state != ShipState::Overcharged) gs.gauge += g;
        if (gs.gauge >= kGaugeMax) {
            // A full gauge is exactly full, so it always saves the ship.
            gs.gauge = kGaugeMax;
            PlaySe(SE_Charged, true);
            if (s) SpawnParticleWithOwner(ParticleKind::kGaugeFull, s->x, s->y, 0, *s);
        }
    }
    if (b) b->damageTaken += g;
    AddScore((g + 9) / 10 * 100 * (release ? 3 : 1));
    if (release) {
        const float grown = Add(releaseTimer, Mul(0.1, g));
        releaseTimer = grown < kReleaseMax ? vmath::TruncToInt(grown) : kReleaseMax;
    }
    if (!wasReady && IsGaugeReady()) {
        PlaySe(SE_Charged, true);
        if (s) SpawnParticleWithOwner(ParticleKind::kGaugeOverThreshold, s->x, s->y, 0, *s);
    }
}

void Scene_Stage::StartRelease() {
    GameState& gs = g_gameState;
    MyShip* s = Ship();
    if (ReleaseRuns()) {
        // A new release while one runs pays the old one off.
        FadeLeaves();
        if (s && s->state == ShipState::Normal) {
            s->state = ShipState::AfterRelease;
            s->stateFrames = 0;
        }
        AddScore(500000);
    }
    PlaySe(SE_Charge1, true);
    releaseTimer = GaugePercent(gs.gauge) * kReleaseMax / 100;
    gs.gauge = 0;
    AddPower(1);
    leafVariant = static_cast<int16_t>(GetRandomUpTo(2));
    if (Boss* b = PresentBoss()) b->AddGauge(10000);
    SpawnLeaves(leafList, leafVariant);
    if (s) {
        s->state = ShipState::AfterRelease;
        s->stateFrames = 0;
        SpawnBomb(MyBombKind::Release, s->x, s->y, s->polarity & 1, s);
    }
    SpawnBomb(MyBombKind::Collect, 0, 0, 60, nullptr);
}

void Scene_Stage::UpdateRelease() {
    if (!ReleaseRuns()) return;
    if (releaseFrames < 9999) ++releaseFrames;
    // The timer holds while a boss is between attacks and in an attack's first 180
    // frames.
    const Boss* b = CurrentBoss();
    bool holds = false;
    if (b) {
        const int32_t kind = b->PhaseKind();
        holds = (kind != 2 && kind != 4) || b->attackFrame < 180;
    }
    if (holds) return;
    releaseTimer = releaseTimer > 100 ? releaseTimer - 100 : 0;
    if (releaseTimer > 0) return;
    const Boss* present = PresentBoss();
    if (present && present->gaugeMeter > 0) {
        releaseTimer = 1;   // waits for the boss's meter
        return;
    }
    FadeLeaves();
    PlaySe(SE_Item_Extend, true);
    AddScore(500000);
    ResetRelease();
}

void Scene_Stage::EndRelease(bool withAward) {
    if (!ReleaseRuns()) return;
    FadeLeaves();
    PlaySe(SE_Item_Extend, true);
    if (withAward) AddScore((releaseTimer + 5000) * 100);
    ResetRelease();
}

void Scene_Stage::ResetRelease() {
    releaseTimer = 0;
    releaseFrames = 0;
    flashCountdown = 30;
    MyShip* s = Ship();
    if (s && s->state == ShipState::Normal) {
        s->state = ShipState::AfterRelease;
        s->stateFrames = 0;
    }
    if (Boss* b = CurrentBoss()) {
        b->chainLevel = 0;
        b->gaugeMeter = 0;
        b->chainTimer = 0;
        b->homingDamage = 0;
    }
}

float Scene_Stage::FlashLevel() const {
    const float level = ReleaseRuns() ? Mul(releaseFrames, 0.015) : Mul(flashCountdown, 0.04);
    return level < 1 ? level : 1.0f;
}

void Scene_Stage::UpdateExtends() { CheckExtend(); }

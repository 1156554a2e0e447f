// What the player sees of a boss beyond its sprite: the display over the field (hit
// points, seconds left, spell name and its capture history), the chain number and
// meter beside the field, and the spell background. Drawing only reads the boss.
#include <cstring>

#include "enemies/boss.h"
#include "framework/game_state.h"
#include "framework/helpers.h"
#include "framework/image_table.h"
#include "framework/records.h"
#include "framework/resources.h"
#include "framework/vmath.h"
#include "platform/kit.h"
#include "stage/field.h"
#include "stage/ripple.h"

using vmath::Add;
using vmath::Div;
using vmath::Mul;

namespace {

uint32_t White() { return MakeDisplayColor(255, 255, 255); }
uint32_t Dark() { return MakeDisplayColor(32, 32, 32); }

}  // namespace

// ---- the display over the field ----------------------------------------------------------

void Boss::DrawHud() const {
    Kit& k = kit();
    if (attackRunning) {
        // The bar fills over the first 75 frames of an attack.
        const float grow = Div(static_cast<float>(attackFrame), 75.0f);
        const float left = attack.maxHp > 0 ? Div(static_cast<float>(hp), static_cast<float>(attack.maxHp)) : grow;
        float f = grow < left ? grow : left;
        if (f < 0) f = 0;
        if (f > 1.01f) return;
        const float span = Mul(f, 350.0f);
        const int32_t w = vmath::TruncToInt(span);
        k.DrawRectangle(20, 18, 370, 30, Dark(), 1);
        k.DrawRectangle(20, 18, vmath::TruncToInt(Add(span, 20.0f)), 30, MakeDisplayColor(191, 191, 191), 1);
        k.DrawImagePart(20, 18, 0, 0, w, 12, ImageTable.At(Cell::BossHpBar), 1);
        k.SetBlendMode(1, 127);
        k.DrawRectangle(20, 18, 20 + w, 19, White(), 1);
        k.SetBlendMode(1, 63);
        k.DrawRectangle(20, 19, 20 + w, 20, White(), 1);
        k.SetBlendMode(0, 255);
    }
    if (attackStarted && attacksLeft > 0) DrawHudExtra();
    // The declaration fades the name in.
    if (attack.spellId != -1) DrawSpellName(attack.spellId, attackRunning ? -1 : attackFrame);
    if (attackRunning) {
        int32_t seconds = (attack.timeLimit - attackFrame) / 60;
        if (seconds > 99) seconds = 99;
        DrawNumber(seconds, 420, 15, ImageTable.Set(Cell::Digits20), 20, 30, 2, AlignRight, LeadingZeros::Yes,
                   Separators::No, 1.0f);
    }
    k.ResetBlendAndTint();
}

void Boss::DrawSpellName(int32_t spellId, int32_t fade) const {
    Kit& k = kit();
    const GameState& gs = g_gameState;
    char name[48] = {};
    std::strncpy(name, g_spellNames.Get(spellId * 6 + gs.difficulty), sizeof name - 1);
    const int32_t w = k.MeasureTextWidth(name, static_cast<int>(std::strlen(name)), FontHandles.font18);
    if (fade != -1) {
        const int32_t a = fade * 255 / 120;
        k.SetBlendMode(1, a < 255 ? a : 255);
    }
    k.DrawTextWithFont(420 - w, 50, name, Dark(), FontHandles.font18, 0);
    k.DrawTextWithFont(418 - w, 48, name, White(), FontHandles.font18, 0);
    k.DrawImage(200, 70, ImageTable.At(Cell::SpellHistoryLabel), 1);
    // Out-of-range choices show no history.
    const int index = SpellResults::Index(gs.character, spellId, gs.difficulty);
    const int32_t* captures = nullptr;
    const int32_t* attempts = nullptr;
    if (gs.mode == GameMode::Story || gs.mode == GameMode::StagePractice || gs.mode == GameMode::ReplayPlayback) {
        captures = g_spellResults.gameCaptures;
        attempts = g_spellResults.gameAttempts;
    } else if (gs.mode == GameMode::SpellPractice) {
        captures = g_spellResults.practiceCaptures;
        attempts = g_spellResults.practiceAttempts;
    }
    if (index >= 0 && captures) {
        const int32_t* digits = ImageTable.Set(Cell::Digits14);
        DrawNumber(SpellResults::Shown(captures[index]), 300, 68, digits, 14, 20, 3, AlignRight, LeadingZeros::No, Separators::Yes, 1.0f);
        k.DrawImage(300, 70, ImageTable.At(Cell::SpellHistorySlash), 1);
        // The running declaration counts its attempt before the spell does.
        const int32_t tries = SpellResults::Shown(int64_t{attempts[index]} + (fade != -1 ? 1 : 0));
        DrawNumber(tries, 400, 68, digits, 14, 20, 3, AlignRight, LeadingZeros::No, Separators::Yes, 1.0f);
    }
    k.SetBlendMode(0, 255);
}

// ---- the chain beside the field -----------------------------------------------------------

void Boss::DrawGauge() const {
    Kit& k = kit();
    const int32_t t = chainTimer;
    if (attackRunning) {
        // After a raise the number pops large and settles.
        const int32_t lift = 2 * t - 20 > 0 ? 2 * t - 20 : 0;
        const int32_t grow = t - 10 > 0 ? t - 10 : 0;
        DrawChain(240, 190 - lift, Add(0.5f, Mul(static_cast<float>(grow), 0.05)));
    } else {
        const int32_t u = t + 20;
        if (u <= 0) {
            DrawChain(240, 190, 0.5f);
        } else {
            // The number slides left, shrinks and fades after the attack.
            k.SetBlendMode(1, 255 - 12 * u);
            DrawChain((30 - u) * 8, 190, vmath::Sub(0.5f, Mul(static_cast<float>(u), 0.025)));
        }
    }
    bool bar = false;
    if (t < 0) {
        const float a = Mul(2.5f, static_cast<float>(-t));
        k.SetBlendMode(1, a > 255 ? 255 : vmath::TruncToInt(a));
        bar = true;
    } else if (attack.spellId != -1) {
        bar = true;
    }
    if (bar) {
        const float m = Div(static_cast<float>(gaugeMeter), 10000.0f);
        if (m > 1) {
            const bool odd = (age / 30) % 2 != 0;
            k.DrawRectangle(350, 575, 550, 595, odd ? MakeDisplayColor(255, 255, 191) : MakeDisplayColor(255, 96, 96), 1);
        } else {
            const int32_t right = vmath::TruncToInt(Add(Mul(m, 200.0f), 350.0f));
            k.DrawRectangle(350, 575, right, 595, MakeDisplayColor(255, 255, 0), 1);
        }
    }
    k.ResetBlendAndTint();
}

void Boss::DrawChain(int32_t x, int32_t y, float scale) const {
    if (chainLevel <= 0) return;
    DrawNumber(chainLevel, x, y, ImageTable.Set(Cell::BigDigits), 60, 80, 2, AlignRight, LeadingZeros::No,
               Separators::No, scale);
    const int32_t right = vmath::TruncToInt(Add(static_cast<float>(x), Mul(120.0f, scale)));
    const int32_t bottom = vmath::TruncToInt(Add(static_cast<float>(y), Mul(80.0f, scale)));
    kit().DrawImageStretched(x, y, right, bottom, ImageTable.At(Cell::ChainLabel), 1);
}

// ---- spell background ------------------------------------------------------------------

int32_t Boss::SpellVeilStrength() const {
    const int32_t k = PhaseKind();
    int32_t a = 0;
    if (k == PhaseKinds::SpellDeclare) {
        // The veil builds up over the first 195 frames of the declaration.
        a = phaseFrame * 255 / 195;
        if (a > 255) a = 255;
    } else if (k == PhaseKinds::Spell) {
        a = 255;
    }
    return a > 0 ? a : 0;
}

void Boss::DrawRippleBackground() const {
    const int32_t a = SpellVeilStrength();
    if (a <= 0) return;
    Kit& k = kit();
    k.SetBlendMode(1, a);
    k.DrawRectangle(0, 0, 800, 600, MakeDisplayColor(0, 0, 0), 1);
    k.SetBlendMode(0, 255);
    const StageField& s = Field();
    if (!s.IsOpen() || !RippleMeshes[0].enabled) return;
    // The ripple's triangles tile the field without overlapping, so adding each
    // straight onto the field adds what a copy of the whole ripple would.
    k.SetBlendMode(2, a);
    DrawRipple();
    k.SetBlendMode(0, 255);
}

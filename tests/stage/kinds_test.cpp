// Kinds of their own: a bare number passes for no bomb kind, particle kind, bullet
// graphic or menu result, and the bullet families name the graphic table's groups.
#include <gtest/gtest.h>

#include <type_traits>

#include "framework/menu_widgets.h"
#include "play/clear_board.h"
#include "stage/bullets/attack.h"
#include "stage/effects/particle.h"
#include "stage/player/bomb.h"

namespace {

static_assert(!std::is_convertible_v<int, MyBombKind>);
static_assert(!std::is_convertible_v<int, ParticleKind>);
static_assert(!std::is_convertible_v<int, BulletFamily>);
static_assert(!std::is_convertible_v<int, BulletGraphic>);
static_assert(!std::is_constructible_v<BulletGraphic, int>);
static_assert(!std::is_convertible_v<int, MenuResult>);
static_assert(!std::is_convertible_v<int, BoardReport>);
static_assert(!std::is_invocable_v<decltype(&SpawnStageBomb), int, float, float, int32_t>);
static_assert(std::is_invocable_v<decltype(&SpawnStageBomb), MyBombKind, float, float, int32_t>);
// A bullet keeps its graphic as the number replays rely on.
static_assert(sizeof(BulletGraphic) == sizeof(uint16_t));
static_assert((BulletFamily::kRice + 2).Number() == 203 && PairB(BulletFamily::kStar).Number() == 502);

using G = BulletFamily;

TEST(KindsTest, EachFamilyStartsAGroupOfTheGraphicTableWithItsPolarityPair) {
    // Families with a polarity pair: member 0 is A and member 1 is B, and both
    // count from the family (member 0 and 1 of their group).
    for (G f : {G::kHidden, G::kSmall, G::kMedium, G::kLarge, G::kHuge, G::kRice, G::kLongGrain, G::kNeedle,
                G::kDrop, G::kOrb, G::kOrbBig, G::kNeedleGlow, G::kSpin, G::kFire, G::kDagger, G::kArrow,
                G::kBigOrb, G::kHalo, G::kFadeSmall, G::kFadeMedium, G::kFadeLarge, G::kFadeRice,
                G::kHiddenMedium, G::kBeam, G::kBeamGlow, G::kFadeRiceByParam, G::kStar}) {
        SCOPED_TRACE(PairA(f).Number());
        EXPECT_EQ(EShotGraphicOf(PairA(f)).polarity, 1);
        EXPECT_EQ(EShotGraphicOf(PairB(f)).polarity, 2);
        EXPECT_EQ(EShotGraphicOf(PairA(f)).member, 0);
        EXPECT_EQ(EShotGraphicOf(PairB(f)).member, 1);
        EXPECT_EQ(EShotGraphicOf(BulletGraphic::FromNumber(PairA(f).Number() - 1)).polarity, 0);
    }
    // The families without a pair are single looks of their own.
    for (G f : {G::kHugeOrb, G::kAster, G::kAnchor}) {
        SCOPED_TRACE(PairA(f).Number());
        EXPECT_EQ(EShotGraphicOf(f).polarity, 0);
        EXPECT_EQ(EShotGraphicOf(f).member, 0);
    }
    EXPECT_GT(EShotGraphicOf(G::kAster).radius, 0);
    // Members past the pair keep counting from the family: 335 is the halo's fifth.
    EXPECT_EQ(EShotGraphicOf(G::kHalo + 4).member, 4);
    EXPECT_EQ(EShotGraphicOf(G::kStar + 2).member, 2);
    EXPECT_EQ(EShotGraphicOf(G::kStar + 2).polarity, 1);
}

}  // namespace

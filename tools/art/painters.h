// The painter of each picture file (one function a file or family of files).
#pragma once

#include "tools/art/art.h"

namespace art {

// Lettering sheets.
void PaintChars(const Context& ctx, Sheet& s);
// PainterFor selects this for Pic::NumberC. The other lettering painters map from the identically
// named Pic values, except PaintChars, which maps from Pic::Chars.
void PaintNumberC(const Context& ctx, Sheet& s);
void PaintReportString(const Context& ctx, Sheet& s);
void PaintSpellResult(const Context& ctx, Sheet& s);
void PaintStageTitleCall(const Context& ctx, Sheet& s);
void PaintStageTitleCall2(const Context& ctx, Sheet& s);
void PaintTitleLogo(const Context& ctx, Sheet& s);
void PaintCaution(const Context& ctx, Sheet& s);
// Selected for Pic::EndingLogo, separately from PaintTitleLogo.
void PaintEndingLogo(const Context& ctx, Sheet& s);

// Bullets and effects.
void PaintParticles(const Context& ctx, Sheet& s);
void PaintParticles2(const Context& ctx, Sheet& s);
void PaintParticles3(const Context& ctx, Sheet& s);
// PainterFor returns this for Pic::EffectsNa, not for a Pic named Effects.
void PaintEffects(const Context& ctx, Sheet& s);
void PaintSpiral(const Context& ctx, Sheet& s);
void PaintFesta(const Context& ctx, Sheet& s);
void PaintBarrier(const Context& ctx, Sheet& s);
void PaintEshotFire(const Context& ctx, Sheet& s);
void PaintEshotHuge(const Context& ctx, Sheet& s);
void PaintEshotAster(const Context& ctx, Sheet& s);
void PaintEshotStar(const Context& ctx, Sheet& s);
void PaintGlare(const Context& ctx, Sheet& s);
void PaintCutinBack(const Context& ctx, Sheet& s);
void PaintCutinBackLight(const Context& ctx, Sheet& s);
void PaintCutinLine(const Context& ctx, Sheet& s);
void PaintRectLight(const Context& ctx, Sheet& s);
// The boss-defeat looks, painted into their sheets by PaintEffects (the
// explosions) and PaintParticles3 (the blast, smoke and shock rows).
void PaintDefeatExplosions(const Context& ctx, Sheet& s);
// Neither this nor PaintDefeatExplosions is returned by PainterFor, so they are reachable only by
// a direct call.
void PaintDefeatClouds(const Context& ctx, Sheet& s);

// Ship, companions, enemies and bosses.
void PaintMyShip(const Context& ctx, Sheet& s);
void PaintMySupport(const Context& ctx, Sheet& s);
void PaintEnemyElf(const Context& ctx, Sheet& s);
void PaintEnemyCrow(const Context& ctx, Sheet& s);
void PaintEnemyDragonfly(const Context& ctx, Sheet& s);
void PaintEnemyGhost(const Context& ctx, Sheet& s);
void PaintEnemyKedama(const Context& ctx, Sheet& s);
void PaintEnemySpirit(const Context& ctx, Sheet& s);
void PaintEnemyTengu(const Context& ctx, Sheet& s);
void PaintEnemyKasya(const Context& ctx, Sheet& s);
void PaintEnemyBird(const Context& ctx, Sheet& s);
// The four boss painters map from Pic::BOrbelk, BTindrel, BVessane and BSprelle in that order.
void PaintBossOrbelk(const Context& ctx, Sheet& s);
void PaintBossTindrel(const Context& ctx, Sheet& s);
void PaintBossVessane(const Context& ctx, Sheet& s);
void PaintBossSprelle(const Context& ctx, Sheet& s);

// Illustrations and backgrounds.
void PaintStory(const Context& ctx, Sheet& s);
// Selected for Pic::CStand, while PaintStory is selected for Pic::CStory.
void PaintStand(const Context& ctx, Sheet& s);
// Selected for Pic::CBack. The two picture painters below take Pic::CMyBomb and Pic::CSpell.
void PaintBackdrops(const Context& ctx, Sheet& s);
void PaintBombPictures(const Context& ctx, Sheet& s);
void PaintSpellPictures(const Context& ctx, Sheet& s);
void PaintForceOut(const Context& ctx, Sheet& s);
void PaintInfoResult(const Context& ctx, Sheet& s);
void PaintTitleBack(const Context& ctx, Sheet& s);
void PaintStageBack(const Context& ctx, Sheet& s);
void PaintSippou(const Context& ctx, Sheet& s);
void PaintDistantField(const Context& ctx, Sheet& s);
void PaintDistantForest(const Context& ctx, Sheet& s);
// Shared by all seven model-texture Pic values. It gets only the context and the sheet, never the
// Pic that selected it.
void PaintModelTexture(const Context& ctx, Sheet& s);

}  // namespace art

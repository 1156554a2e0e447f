/*
 * Maps each picture identifier to the function that paints its sheet, so a caller looks up a
 * Painter for a Pic and then calls it with a Context and a Sheet. Most identifiers have a painter
 * of their own. The seven field and forest model textures all share PaintModelTexture. The Pic
 * value itself is not passed on, so that painter cannot learn from this lookup which of the seven
 * it was chosen for.
 */
#include "tools/art/painters.h"

namespace art {

// Returns nullptr for any Pic without a case below, so callers must check the result before
// calling it. PaintDefeatExplosions and PaintDefeatClouds have no case here and cannot be reached
// through this lookup.
Painter PainterFor(Pic p) {
    switch (p) {
    case Pic::Chars: return PaintChars;
    case Pic::NumberC: return PaintNumberC;
    case Pic::ReportString: return PaintReportString;
    case Pic::SpellResult: return PaintSpellResult;
    case Pic::StageTitleCall: return PaintStageTitleCall;
    case Pic::StageTitleCall2: return PaintStageTitleCall2;
    case Pic::Particles: return PaintParticles;
    // The identifier and the painter names differ here: EffectsNa selects PaintEffects.
    case Pic::EffectsNa: return PaintEffects;
    case Pic::Particles2: return PaintParticles2;
    case Pic::Particles3: return PaintParticles3;
    case Pic::PSpiral: return PaintSpiral;
    case Pic::PFesta: return PaintFesta;
    case Pic::Barrier: return PaintBarrier;
    case Pic::EshotFire: return PaintEshotFire;
    case Pic::EshotHuge: return PaintEshotHuge;
    case Pic::EshotAster: return PaintEshotAster;
    case Pic::EshotStar: return PaintEshotStar;
    case Pic::Glare: return PaintGlare;
    case Pic::CutinBack: return PaintCutinBack;
    case Pic::CutinBackLight: return PaintCutinBackLight;
    case Pic::CutinLine: return PaintCutinLine;
    case Pic::RectLight: return PaintRectLight;
    case Pic::MyShip: return PaintMyShip;
    case Pic::MySupport: return PaintMySupport;
    case Pic::EnemyElf: return PaintEnemyElf;
    case Pic::EnemyCrow: return PaintEnemyCrow;
    case Pic::EnemyDragonfly: return PaintEnemyDragonfly;
    case Pic::EnemyGhost: return PaintEnemyGhost;
    case Pic::EnemyKedama: return PaintEnemyKedama;
    case Pic::EnemySpirit: return PaintEnemySpirit;
    case Pic::EnemyTengu: return PaintEnemyTengu;
    case Pic::EnemyKasya: return PaintEnemyKasya;
    case Pic::EnemyBird: return PaintEnemyBird;
    case Pic::BOrbelk: return PaintBossOrbelk;
    case Pic::BTindrel: return PaintBossTindrel;
    case Pic::BVessane: return PaintBossVessane;
    case Pic::BSprelle: return PaintBossSprelle;
    case Pic::TitleLogo: return PaintTitleLogo;
    case Pic::EndingLogo: return PaintEndingLogo;
    case Pic::Caution: return PaintCaution;
    case Pic::InfoResult: return PaintInfoResult;
    case Pic::TitleBack: return PaintTitleBack;
    case Pic::StageBack: return PaintStageBack;
    case Pic::Sippou: return PaintSippou;
    case Pic::DistantField: return PaintDistantField;
    case Pic::DistantForest: return PaintDistantForest;
    case Pic::CStand: return PaintStand;
    case Pic::CStory: return PaintStory;
    // CBack selects PaintBackdrops, CMyBomb selects PaintBombPictures and CSpell selects
    // PaintSpellPictures.
    case Pic::CBack: return PaintBackdrops;
    case Pic::CMyBomb: return PaintBombPictures;
    case Pic::CSpell: return PaintSpellPictures;
    case Pic::ForceOut: return PaintForceOut;
    // These seven texture identifiers fall through to one shared painter.
    case Pic::FieldMainTex:
    case Pic::Field2AllTex:
    case Pic::Field2_2Tex:
    case Pic::FieldTreeTex:
    case Pic::FieldTreeBillboardTex:
    case Pic::FieldRiceTex:
    case Pic::ForestStallTex: return PaintModelTexture;
    // Any Pic value without its own case, including one placed between listed values, yields
    // nullptr.
    default: return nullptr;
    }
}

}  // namespace art

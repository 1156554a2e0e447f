#include "tools/art/painters.h"

namespace art {

Painter PainterFor(Pic p) {
    switch (p) {
    case Pic::Chars: return PaintChars;
    case Pic::NumberC: return PaintNumberC;
    case Pic::ReportString: return PaintReportString;
    case Pic::SpellResult: return PaintSpellResult;
    case Pic::StageTitleCall: return PaintStageTitleCall;
    case Pic::StageTitleCall2: return PaintStageTitleCall2;
    case Pic::Particles: return PaintParticles;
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
    default: return nullptr;
    }
}

}  // namespace art

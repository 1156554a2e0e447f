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
    default: return nullptr;
    }
}

}  // namespace art

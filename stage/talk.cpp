#include "stage/talk.h"

#include <cstring>

#include "framework/file_util.h"
#include "framework/image_table.h"
#include "framework/resources.h"
#include "framework/vmath.h"
#include "platform/kit.h"
#include "stage/effects/messages.h"
#include "stage/field.h"

namespace {

// A line shows for 300 frames at most, a slide-out for 40.
constexpr uint16_t kLineFrames = 300;
constexpr uint16_t kSlideFrames = 40;

// Copies at most 63 bytes of a text field, never ending inside a double-byte
// character, and terminates it.
void CopyText(char (&out)[64], const char (&in)[64]) {
    size_t n = 0;
    while (n < 63 && in[n] != 0) {
        const bool lead = IsLeadByte(static_cast<unsigned char>(in[n]));
        if (lead && (n + 1 >= 63 || in[n + 1] == 0)) break;
        n += lead ? 2 : 1;
    }
    std::memcpy(out, in, n);
    std::memset(out + n, 0, sizeof out - n);
}

// Strength of a blend at alpha a (0..1).
int32_t Strength(int32_t full, float a) { return vmath::TruncToInt(vmath::Mul(full, a)); }

}  // namespace

// ---- the lines ---------------------------------------------------------------------------

bool RecordArray::Load(const uint8_t* entry, size_t size) {
    Clear();
    if (!entry || size < 8) return false;
    ByteReader in(entry, size);
    const int32_t recordSize = in.I32();
    const int32_t count = in.I32();
    if (recordSize != static_cast<int32_t>(TalkLine::kBytes) || count < 0) return false;
    if (static_cast<uint64_t>(count) * TalkLine::kBytes > size - 8) return false;
    if (!Allocate(count)) return false;
    for (TalkLine& l : items) {
        l.command = in.I16();
        in.Bytes(l.text[0], 64);
        in.Bytes(l.text[1], 64);
        l.param = in.I16();
    }
    cursor = count > 0 ? 0 : -1;
    return true;
}

bool RecordArray::Allocate(int32_t n) {
    if (n < 0) return false;
    items.assign(static_cast<size_t>(n), TalkLine{});
    return true;
}

void RecordArray::Clear() {
    items.clear();
    cursor = -1;
}

const TalkLine* RecordArray::Current() const {
    // Unsigned: the finished cursor -1 is never below the count.
    if (static_cast<uint32_t>(cursor) >= items.size()) return nullptr;
    return &items[static_cast<size_t>(cursor)];
}

// ---- the interpreter ---------------------------------------------------------------------

bool Talk::Load(const uint8_t* entry, size_t size) { return lines.Load(entry, size); }

void Talk::PushSpeaker() {
    previous = current;
    frames = 0;
    current.visible = 0;
    std::memset(current.lines, 0, sizeof current.lines);
    current.widths[0] = current.widths[1] = 0;
}

bool Talk::ReadLine() {
    ++lines.cursor;
    const TalkLine* line = lines.Current();
    if (!line) {
        lines.cursor = -1;
        return false;
    }
    frames = 0;
    command = line->command;
    switch (command) {
    case TalkCommand::End:
        state = 0;
        active = 0;
        return false;
    case TalkCommand::Idle:
        active = 0;
        return true;
    case TalkCommand::Say: {
        active = 1;
        PushSpeaker();
        const int32_t number = line->param / 10;
        current.side = ((number >= 1 && number <= 4) || (number >= 11 && number <= 13)) ? 1 : 0;
        current.portrait = static_cast<uint8_t>(number);
        current.expression = static_cast<uint8_t>(line->param % 10);
        current.font = FontHandles.font16;
        for (int i = 0; i < 2; ++i) {
            CopyText(current.lines[i], line->text[i]);
            const int len = static_cast<int>(std::strlen(current.lines[i]));
            current.widths[i] = kit().MeasureTextWidth(current.lines[i], len, current.font);
        }
        current.visible = 1;
        return true;   // the line waits: the check finds it shown
    }
    case TalkCommand::SlideOut:
        active = 1;
        PushSpeaker();
        return true;
    case TalkCommand::Introduce:
        SpawnInformation(CaptionKind::Introduction, line->param);
        active = 0;
        return true;
    case TalkCommand::Pause:
        active = 0;
        return false;
    default:
        // Anything else ends the talk; reading still goes on to the next line.
        active = 0;
        state = 0;
        return true;
    }
}

void Talk::Update(const InputFrame& input) {
    // Read lines until one is shown (or slides out) or the reading stops.
    for (;;) {
        const bool shown = active && frames <= kLineFrames &&
                           (command != TalkCommand::SlideOut || frames <= kSlideFrames);
        if (shown || !ReadLine()) break;
    }
    if (!active) return;
    ++frames;
    const bool shot = (input.pressed & InputBit::Shot) != 0;
    const bool hurry = (input.buttons & InputBit::Switch) != 0;
    if (frames < kSlideFrames) {
        // While the window slides in, a shot still ends the line at once.
        if (state == 1) {
            if (shot) frames = kLineFrames + 1;
            else if (hurry) frames += 7;
        }
    } else if (state == 1) {
        if (shot || hurry) frames = kLineFrames + 1;
    } else if (state == 4) {
        frames += 1;
    } else if (state == 16) {
        frames += 2;
    }
}

// ---- drawing ------------------------------------------------------------------------------

void Talk::Draw() const {
    if (frames >= kSlideFrames) {
        DrawSpeaker(430, current, 1.0f);
    } else {
        // The new line rises into place and fades in over the second half of the
        // slide; the old one rises away and fades out over the first half.
        const int32_t f2 = 2 * frames;
        const float t = vmath::Div(f2, 40.0);
        const float in = vmath::Sub(t, 1.0);
        const float out = vmath::Sub(1.0, t);
        DrawSpeaker(510 - f2, current, in > 0.0f ? in : 0.0f);
        DrawSpeaker(430 - f2, previous, out > 0.0f ? out : 0.0f);
    }
    kit().SetBlendMode(kBlendNone, 255);
}

void Talk::DrawSpeaker(int32_t y, const TalkSpeaker& slot, float alpha) const {
    if (!slot.visible || slot.font == 0) return;
    Kit& k = kit();
    const bool left = slot.side != 0;
    const int32_t window = ImageTable.At(Cell::DialogueWindow);
    auto drawWindow = [&] {
        if (left) k.DrawImage(10, y + 10, window, 1);
        else k.DrawImageMirrored(30, y + 10, window, 1);
    };
    k.SetBlendMode(kBlendSub, Strength(191, alpha));
    drawWindow();
    k.SetBlendMode(kBlendAlpha, Strength(224, alpha));
    drawWindow();

    k.SetBlendMode(kBlendAlpha, Strength(255, alpha));
    const int32_t n = slot.portrait;
    if (slot.expression != 9 && n >= 1 && n <= 10) {
        // Portraits 1-6 have their own plates; 7 and 8 share one; 9 and 10 the spares.
        const int32_t plate = n <= 6 ? n - 1 : (n <= 8 ? 6 : n - 2);
        k.DrawImage(left ? 10 : 310, y - 60, ImageTable.At(Cell::NamePlates, plate), 1);
    }
    if (slot.expression < 7 && n >= 1 && n <= CellCount(Cell::Portraits)) {
        constexpr CellRectT cell = CellRect(Cell::Portraits);
        const int32_t x = left ? 140 : 300 - cell.w / 2;
        k.DrawImageStretched(x, y + 18, x + cell.w / 2, y + 18 + cell.h / 2, ImageTable.At(Cell::Portraits, n - 1), 1);
    }
    for (int i = 0; i < 2; ++i) {
        if (slot.lines[i][0] == 0) continue;
        const int32_t x = left ? 140 : 300 - slot.widths[i];
        const int32_t ty = y + 46 + 21 * i;
        k.DrawTextWithFont(x, ty, slot.lines[i], MakeDisplayColor(16, 16, 16), slot.font, 0);
        k.DrawTextWithFont(x, ty, slot.lines[i], MakeDisplayColor(255, 255, 255), slot.font, 0);
    }
}

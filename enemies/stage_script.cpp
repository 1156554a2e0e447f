/*
 * Loads stage events from a packed byte table, runs them frame by frame and answers look-ahead
 * queries about an upcoming boss fight. Load or MakeSpellPractice fills items; Dispatch then moves
 * a cursor forward each frame, executing only events whose frame equals the current one and that
 * hold for the difficulty. Dispatch and BossFightWithin share the cursor, where -1 means finished
 * or empty, and both walks stop at the first event later than their limit, so events are expected
 * in rising frame order.
 */
#include "enemies/stage_script.h"

#include "enemies/boss.h"
#include "enemies/enemy.h"
#include "framework/file_util.h"
#include "framework/game_state.h"
#include "stage/effects/messages.h"
#include "stage/player/bomb.h"
#include "stage/field.h"

StageEvent StageEvent::FromRecord(const uint8_t* r) {
    // Fields are read in a fixed order; the two bytes after id are skipped and nothing after flag
    // is read.
    ByteReader in(r, kRecordBytes);
    StageEvent e;
    e.kind = in.I32();
    e.frame = in.I32();
    e.id = in.U16();
    in.Skip(2);
    e.arg1 = in.I32();
    e.arg2 = in.I32();
    e.arg3 = in.I32();
    e.difficulty = in.I32();
    e.flag = in.U8();
    return e;
}

bool StageEvent::HoldsFor(int32_t d) const {
    // A non-negative value is a minimum difficulty, a negative one an exclusive maximum: 2 holds
    // for 2 to 5, -3 for 0 to 2. Negating in 64 bits keeps INT32_MIN from overflowing.
    return difficulty >= 0 ? d >= difficulty : d < -static_cast<int64_t>(difficulty);
}

// Returns false only for an unknown kind; every handled kind returns true even when its id matches
// no case.
bool StageEvent::Execute() const {
    StageField& stage = Field();
    switch (kind) {
    case StageEventKind::Enemy:
        CreateEnemyById(*this);
        // Enemy ids never fall in 1..4, but an enemy event with a boss number makes
        // that boss, as a boss event would.
        CreateBossById(id, arg1);
        return true;
    case StageEventKind::Boss:
        CreateBossById(id, arg1);
        return true;
    case StageEventKind::Control:
        // While the stage is not open, control events do nothing but still count as handled.
        if (!stage.IsOpen()) return true;
        switch (id) {
        case 0: stage.SetTalkState(1); break;
        case 1: stage.SetTalkState(2); break;
        case 2: stage.SetTalkState(4); break;
        case 3: stage.SetTalkState(8); break;
        case 4: stage.SetTalkState(16); break;
        case 10: stage.ReleaseCamera(); break;
        default: break;
        }
        return true;
    case StageEventKind::BombEffect:
        switch (id) {
        case 0: SpawnStageBomb(MyBombKind::Erase, 210, 270, 20); break;
        case 2: SpawnStageBomb(MyBombKind::Silent, 210, 270, 20); break;
        case 3: SpawnStageBomb(MyBombKind::Collect, 0, 0, 2); break;
        default: break;
        }
        return true;
    case StageEventKind::Flow:
        if (id == 0) stage.StartStageClear();
        else if (id == 1) stage.ScheduleEnd();
        return true;
    case StageEventKind::Information:
        // Information ids 100 to 103 always get 0 in place of arg1.
        SpawnInformation(id, id >= 100 && id <= 103 ? 0 : arg1);
        return true;
    case StageEventKind::GlobalInfo:
        SpawnGlobalInfo(id, arg1);
        return true;
    case StageEventKind::BackgroundTrigger:
        stage.TriggerExtraScenery();
        return true;
    case StageEventKind::TextNotice:
        stage.FreezePlay(300);
        SpawnGlobalInfo(BannerKind::TextBox, id);
        return true;
    default:
        return false;
    }
}

bool StageScript::Load(const uint8_t* entry, size_t size) {
    // Cleared first, so any failure below leaves an empty script with cursor -1.
    Clear();
    // The 8-byte header holds the record size, then the record count.
    if (!entry || size < 8) return false;
    ByteReader in(entry, size);
    const int32_t recordSize = in.I32();
    const int32_t count = in.I32();
    if (recordSize != static_cast<int32_t>(StageEvent::kRecordBytes) || count < 0) return false;
    // The product is taken in 64 bits so a large count cannot wrap past the bounds check.
    if (static_cast<uint64_t>(count) * StageEvent::kRecordBytes > size - 8) return false;
    items.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
        items.push_back(StageEvent::FromRecord(entry + 8 + StageEvent::kRecordBytes * static_cast<size_t>(i)));
    Rewind();
    return true;
}

bool StageScript::MakeSpellPractice(int32_t spellIndex) {
    Clear();
    PracticeSpellPlace e;
    if (!FindPracticeSpell(spellIndex, e)) return false;
    // Ten default events; only the first is filled, as a boss at frame 60 from the practice
    // section and spell.
    items.assign(10, StageEvent{});
    g_gameState.practiceSection = e.section;
    StageEvent& boss = items[0];
    boss.kind = StageEventKind::Boss;
    boss.frame = 60;
    boss.id = static_cast<uint16_t>(e.section);
    boss.arg1 = e.spell;
    cursor = 0;
    return true;
}

void StageScript::Dispatch(int32_t difficulty, int32_t frame) {
    const uint32_t now = static_cast<uint32_t>(frame);
    while (cursor >= 0 && static_cast<size_t>(cursor) < items.size()) {
        const StageEvent& e = items[static_cast<size_t>(cursor)];
        const uint32_t at = static_cast<uint32_t>(e.frame);
        // The next event lies in the future: stop with the cursor on it for a later frame.
        if (at > now) return;
        // Copied: an event may reshape the stage, never the list it came from, but
        // the copy keeps the walk safe whatever it does.
        const StageEvent event = e;
        ++cursor;
        // Events already past (at < now) are stepped over without running, so events of a skipped
        // frame are dropped.
        if (at == now && event.HoldsFor(difficulty)) event.Execute();
    }
    // All events consumed; cursor -1 makes later Dispatch and BossFightWithin calls return at
    // once.
    cursor = -1;
}

bool StageEvent::OpensBossFight() const {
    switch (kind) {
    case StageEventKind::Enemy:
    case StageEventKind::Boss: return id >= 1 && id <= 4;
    case StageEventKind::Information: return id == 5;
    case StageEventKind::GlobalInfo:
        return (id >= BannerKind::SpellResult && id < BannerKind::SpellResult + 5) || id == BannerKind::HomingCutIn;
    default: return false;
    }
}

bool StageScript::BossFightWithin(int32_t difficulty, int32_t frame, int32_t lead) const {
    if (cursor < 0) return false;
    // Summed in 64 bits so frame + lead cannot wrap; with frame 1000 and lead 120 the window is
    // frames 1000 to 1120.
    const uint64_t until = static_cast<uint64_t>(static_cast<uint32_t>(frame)) + static_cast<uint32_t>(lead);
    for (size_t i = static_cast<size_t>(cursor); i < items.size(); ++i) {
        const StageEvent& e = items[i];
        if (static_cast<uint32_t>(e.frame) > until) return false;
        if (static_cast<uint32_t>(e.frame) >= static_cast<uint32_t>(frame) && e.HoldsFor(difficulty) &&
            e.OpensBossFight())
            return true;
    }
    return false;
}

void StageScript::Clear() {
    items.clear();
    // Releases the vector's storage as well as its contents.
    items.shrink_to_fit();
    cursor = -1;
}

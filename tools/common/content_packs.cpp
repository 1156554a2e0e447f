/*
 * Compiles the stage sources (event timelines, dialogue, camera scripts and scenery maps) into the
 * four data packs the game reads. Each parser reads SourceLines into records and raises a
 * SourceError at the offending line for any value out of range or any bad order. After parsing,
 * CheckStage compares a stage's timeline with its dialogue's talk count and with the holds in its
 * camera script. The *EntryBytes functions turn record lists into fixed-size binary entries.
 * CompilePacks runs parse, check and serialize for two stages and two demos, then builds each pack
 * from its entries with that pack's key.
 */
#include "content_packs.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <map>

#include "framework/data_pack.h"
#include "platform/byte_order.h"
#include "stage/effects/messages.h"

namespace content {

// ---- record bytes ---------------------------------------------------------------------

namespace {

// Appends n raw bytes from p; every other Put helper ends up here or in a direct insert.
void Put(std::vector<uint8_t>& b, const void* p, size_t n) {
    const auto* c = static_cast<const uint8_t*>(p);
    b.insert(b.end(), c, c + n);
}
void PutU8(std::vector<uint8_t>& b, uint8_t v) { b.push_back(v); }
// Only the low 16 bits of v are kept, so a value outside the 16-bit range wraps silently; callers
// range-check first.
void PutI16(std::vector<uint8_t>& b, int32_t v) { le::Append16(b, static_cast<uint16_t>(v)); }
// The int64 argument lets PutF32 pass a full uint32 bit pattern without a signed conversion; only
// the low 32 bits are written.
void PutI32(std::vector<uint8_t>& b, int64_t v) { le::Append32(b, static_cast<uint32_t>(v)); }
// Writes the float's raw IEEE bits through the same 32-bit path as integers, so floats and ints in
// a record share one byte order.
void PutF32(std::vector<uint8_t>& b, float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    PutI32(b, u);
}
void PutZero(std::vector<uint8_t>& b, size_t n) { b.insert(b.end(), n, 0); }
// Always writes exactly `field` bytes: at most field-1 bytes of text, then zeros, so at least one
// terminator remains. For example, "abc" in a 64-byte field gives 3 bytes and 61 zeros, and a
// 70-byte string is cut to 63 bytes plus one zero.
void PutText(std::vector<uint8_t>& b, const std::string& s, size_t field) {
    size_t n = std::min(s.size(), field - 1);
    Put(b, s.data(), n);
    PutZero(b, field - n);
}

// Lays out an entry as a 32-bit record size, a 32-bit record count, then each record as written by
// `write`. recordSize is only declared here; each lambda must emit exactly that many bytes.
template <typename T, typename F>
std::vector<uint8_t> Entry(int32_t recordSize, const std::vector<T>& recs, F write) {
    std::vector<uint8_t> b;
    PutI32(b, recordSize);
    PutI32(b, static_cast<int32_t>(recs.size()));
    for (const auto& r : recs) write(b, r);
    return b;
}

}  // namespace

std::vector<uint8_t> StageEntryBytes(const std::vector<StageEventRec>& events) {
    // 4+4+2 bytes, 2 padding, then 4x4, 1 flag and 3 padding bytes add up to the declared 32.
    return Entry(32, events, [](std::vector<uint8_t>& b, const StageEventRec& e) {
        PutI32(b, e.kind);
        PutI32(b, e.frame);
        PutI16(b, e.id);
        PutZero(b, 2);
        PutI32(b, e.arg1);
        PutI32(b, e.arg2);
        PutI32(b, e.arg3);
        PutI32(b, e.difficulty);
        PutU8(b, e.flag);
        PutZero(b, 3);
    });
}

std::vector<uint8_t> StoryEntryBytes(const std::vector<TalkRec>& lines) {
    // 2 for the command, 64 and 64 for the two texts, and 2 for the param add up to 132; neither
    // text field has padding.
    return Entry(132, lines, [](std::vector<uint8_t>& b, const TalkRec& t) {
        PutI16(b, t.command);
        PutText(b, t.text1, 64);
        PutText(b, t.text2, 64);
        PutI16(b, t.param);
    });
}

std::vector<uint8_t> CameraEntryBytes(const std::vector<CameraRec>& commands) {
    // 4 for the command, 4 for the value, 1 for toTarget, 3 padding and 4 for frames add up to 16.
    return Entry(16, commands, [](std::vector<uint8_t>& b, const CameraRec& c) {
        PutI32(b, c.command);
        PutF32(b, c.value);
        PutU8(b, c.toTarget);
        PutZero(b, 3);
        PutI32(b, c.frames);
    });
}

std::vector<uint8_t> ObjMapEntryBytes(const std::vector<ObjMapRec>& records) {
    // 2 for the section, 2 padding, 4 for the model and five 4-byte floats add up to 28.
    return Entry(28, records, [](std::vector<uint8_t>& b, const ObjMapRec& r) {
        PutI16(b, r.section);
        PutZero(b, 2);
        PutI32(b, r.model);
        PutF32(b, r.x);
        PutF32(b, r.y);
        PutF32(b, r.z);
        PutF32(b, r.scale);
        PutF32(b, r.spread);
    });
}

// ---- stage timelines --------------------------------------------------------------------

namespace {

// These numbers are what the stage record's kind field holds; the whole-timeline checks and
// CheckStage compare against them.
enum Kind { kEnemy = 0, kBoss = 1, kControl = 2, kBombEffect = 3, kFlow = 4, kInformation = 5,
            kGlobalInfo = 6, kNothing = 7, kTrigger = 8, kTextNotice = 9 };

// How an enemy class reads its arguments.
enum class Pos { XY, XOnly, XTargetY };
// One row per spawnable enemy. FindEnemy matches a row by its name or its numeric id, and
// ParseTimeline reads the argument rules for the event from it.
struct EnemyClass {
    const char* name;
    int id;
    Pos pos;
    bool flag;                 // takes the event's flag byte
    int arg3Max;               // largest meaningful arg3 (low byte classes: the codes)
    // Standing when arg3's low byte is outside [moveLo, moveHi]; always when moveLo > moveHi.
    int moveLo, moveHi;
    bool neverStands;
};
// Searched linearly, so the order of rows does not matter, but ids and names must each be unique
// or the first match wins.
const EnemyClass kEnemies[] = {
    {"Elf1", 1001, Pos::XOnly, true, 0, 0, 0, true},
    {"Crow1", 1002, Pos::XY, false, 255, 0, 1, false},
    {"Kedama1", 1003, Pos::XY, true, 255, 0, 1, false},
    {"OoKedama1", 1004, Pos::XTargetY, true, 0, 0, 0, true},
    {"Ghost1", 1005, Pos::XY, true, 1, 0, 0, true},
    {"Spirit1", 1006, Pos::XY, true, 1, 0, 0, true},
    {"DragonFly1", 1007, Pos::XY, true, 0, 0, 0, true},
    {"Tengu1", 1008, Pos::XTargetY, true, 0, 0, 0, true},
    {"DragonFly2", 2001, Pos::XTargetY, false, 1, 0, 0, true},
    {"Kedama2", 2002, Pos::XY, true, 255, 0, 1, false},
    {"Crow2", 2003, Pos::XTargetY, true, 0, 0, 0, true},
    {"Kedama3", 2004, Pos::XY, true, 255, 0, 1, false},
    {"Ghost2", 2005, Pos::XY, true, 1, 0, 0, true},
    {"Spirit2", 2006, Pos::XY, true, 0, 0, 0, true},
    {"Elf2", 2007, Pos::XY, true, 255, 1, 4, false},
    {"Elf2Generator", 2008, Pos::XY, true, 255, 0, 0, true},
    {"Kedama2Generator", 2009, Pos::XOnly, true, 255, 0, 0, true},
    {"Tengu2", 2010, Pos::XTargetY, true, 1, 0, 0, true},
    {"Kasya1", 2011, Pos::XY, false, 0, 1, 0, false},
    {"Dummy2_2", 2012, Pos::XTargetY, true, 0, 0, 0, true},
    {"Dummy2_5", 2015, Pos::XTargetY, true, 0, 0, 0, true},
    {"Dummy1", 9001, Pos::XY, false, 0, 1, 0, false},
    {"Dummy2", 9002, Pos::XOnly, false, 0, 0, 0, true},
    {"Dummy3", 9003, Pos::XY, false, 0, 1, 0, false},
    {"Dummy4", 9004, Pos::XY, false, 0, 1, 0, false},
    {"Dummy5", 9005, Pos::XY, true, 0, 1, 0, false},
};

// A word that parses as an integer is matched only against ids, never against names. The
// whole-timeline pass depends on this when it looks a class up again from std::to_string(e.id).
const EnemyClass* FindEnemy(const std::string& w) {
    long long id;
    bool num = ParseIntWord(w, id);
    for (const auto& e : kEnemies)
        if ((num && e.id == id) || (!num && w == e.name)) return &e;
    return nullptr;
}

// Only the low byte of arg3 is tested. For Elf2 (range 1..4), arg3 0x103 has code 3, so it moves
// away; arg3 5 stands. Kasya1 has moveLo 1 and moveHi 0, so it always stands.
bool Stands(const EnemyClass& c, int arg3) {
    if (c.neverStands) return false;
    int code = arg3 & 0xFF;
    return c.moveLo > c.moveHi || code < c.moveLo || code > c.moveHi;
}

// Index 0 is left empty so that a boss's number (1..4) indexes its name directly.
const char* const kBossNames[5] = {"", "Orbelk", "Vessane", "Tindrel", "Sprelle"};

struct NamedId { const char* name; int id; };
const NamedId kControls[] = {{"talk", 0}, {"talk-hold", 1}, {"talk-beside-fast", 2}, {"talk-beside", 3},
                             {"talk-beside-faster", 4}, {"camera-release", 10}};
const NamedId kBombs[] = {{"erase", 0}, {"kill", 2}, {"collect", 3}};
const NamedId kFlows[] = {{"clear", 0}, {"end", 1}};

// Accepts either the table's number or its name, as with FindEnemy. On a miss it fails with every
// accepted name listed, so the source author sees the choices.
int Named(const SourceLine& l, size_t i, const char* what, const NamedId* table, size_t n) {
    const std::string& w = l.Name(i, what);
    long long v;
    bool num = ParseIntWord(w, v);
    for (size_t k = 0; k < n; ++k)
        if ((num && table[k].id == v) || (!num && w == table[k].name)) return table[k].id;
    std::string names;
    for (size_t k = 0; k < n; ++k) names += std::string(k ? ", " : "") + table[k].name;
    l.Fail(std::string("unknown ") + what + " '" + w + "' (" + names + ")");
}

// Lifetime of a message a timeline may show (frames, as the game keeps it); -1 for
// a kind no timeline shows.
int InformationLife(int kind) {
    // Only these kinds pass; any other kind gets -1 without asking Information::Lifetime.
    static constexpr int kShown[] = {5, 12, 14, 90, 91, 92, 100, 101, 102, 110, 120, 200};
    if (std::find(std::begin(kShown), std::end(kShown), kind) == std::end(kShown)) return -1;
    return Information::Lifetime(kind);
}

}  // namespace

// Counts the talks a boss event starts by itself. Boss 2 starts 3 and boss 4 starts 2; bosses 1
// and 3 start none. CheckStage adds these to the explicit talk events.
int BossTalks(int bossId) { return bossId == 2 ? 3 : bossId == 4 ? 2 : 0; }

std::vector<StageEventRec> ParseTimeline(const std::vector<SourceLine>& src, TimelineKind tk) {
    std::vector<StageEventRec> ev;
    // The file name is taken from the first line because the whole-timeline errors below are
    // raised after the per-line loop. An empty source falls back to a fixed name and fails at the
    // 'no events' check.
    std::string file = src.empty() ? "timeline" : src.front().file;
    for (const auto& l : src) {
        StageEventRec e;
        e.line = l.number;
        e.frame = l.Int(0, "frame", 0, 0x7FFFFFFF);
        const std::string& kind = l.Name(1, "event kind");
        // Trailing modifiers: diff=<c>, flag, stay.
        size_t end = l.size();
        bool haveFlag = false;
        // Scanning stops before word 2, so the frame and the kind can never be taken for
        // modifiers. A quoted word or any unrecognised word stops it, which means a modifier
        // placed before a positional value is not peeled off and is read as an argument.
        while (end > 2) {
            const std::string& w = l[end - 1];
            if (l.words[end - 1].quoted) break;
            if (w == "flag") { haveFlag = true; e.flag = 1; }
            else if (w == "stay") e.stay = true;
            else if (w.rfind("diff=", 0) == 0) {
                long long c;
                if (!ParseIntWord(w.substr(5), c) || c < -5 || c > 5)
                    l.Fail("diff=<c>: c >= 0 fires on difficulty c and up, c < 0 below -c; c is -5..5");
                e.difficulty = static_cast<int32_t>(c);
            } else break;
            --end;
        }
        // Rejects positional words past from+maxArgs. For an enemy, args(3, 3) allows words 3, 4
        // and 5, so `end` may be at most 6.
        auto args = [&](size_t from, size_t maxArgs) {
            if (end > from + maxArgs)
                l.Fail("too many values: '" + kind + "' takes at most " + std::to_string(maxArgs));
        };
        // An argument that is left out takes `fallback` without a range check; one that is written
        // is range-checked by l.Int.
        auto arg = [&](size_t i, const char* what, long long lo, long long hi, int32_t fallback) -> int32_t {
            if (i >= end) return fallback;
            return l.Int(i, what, lo, hi);
        };
        if (kind == "enemy") {
            e.kind = kEnemy;
            const EnemyClass* c = FindEnemy(l.Name(2, "enemy"));
            if (!c) {
                long long id;
                // Ids 1..4 are not in kEnemies, so a bare boss number lands here and gets a
                // pointed message instead of the generic one.
                if (ParseIntWord(l[2], id) && id >= 1 && id <= 4)
                    l.Fail("an enemy event with a boss number creates that boss: write 'boss' instead");
                l.Fail("unknown enemy '" + l[2] + "'");
            }
            e.id = static_cast<uint16_t>(c->id);
            args(3, 3);
            if (end < 4) l.Fail(std::string(c->name) + " needs its x");
            e.arg1 = arg(3, "x", -200, 620, 0);
            // XOnly classes normally take only x. Ids 1001 and 2009 are the exceptions: they take
            // a second value, a direction code of 0..16 or generator flags of 0..3. Every other
            // class needs a y.
            if (c->pos != Pos::XOnly || c->id == 1001 || c->id == 2009) {
                if (c->pos == Pos::XOnly) e.arg2 = arg(4, c->id == 1001 ? "direction code" : "generator flags", 0, c->id == 1001 ? 16 : 3, 0);
                else {
                    if (end < 5) l.Fail(std::string(c->name) + " needs its y");
                    e.arg2 = arg(4, "y", -200, 740, 0);
                }
            } else if (end > 4) {
                l.Fail(std::string(c->name) + " takes only its x");
            }
            // When arg3Max is 0, the range check alone would allow an explicit 0, so the next line
            // also forbids writing the variant at all.
            e.arg3 = arg(5, "variant (arg3)", 0, c->arg3Max, 0);
            if (c->arg3Max == 0 && end > 5) l.Fail(std::string(c->name) + " takes no variant");
            if (haveFlag && !c->flag) l.Fail(std::string(c->name) + " takes no flag");
            // 'stay' is only allowed where Stands is true for this arg3, so it cannot be placed on
            // an enemy that leaves the screen by itself.
            if (e.stay && !Stands(*c, e.arg3)) l.Fail("'stay' is for enemies that stand still; this one leaves by itself");
        } else if (kind == "boss") {
            e.kind = kBoss;
            const std::string& w = l.Name(2, "boss");
            long long id = -1;
            // A number is taken as it stands; otherwise the name is looked up, and an unknown name
            // leaves id at -1 so the range check fails.
            if (!ParseIntWord(w, id))
                for (int k = 1; k <= 4; ++k)
                    if (w == kBossNames[k]) id = k;
            if (id < 1 || id > 4) l.Fail("unknown boss '" + w + "' (Orbelk, Vessane, Tindrel, Sprelle)");
            e.id = static_cast<uint16_t>(id);
            args(3, 0);
        } else if (kind == "control") {
            e.kind = kControl;
            e.id = static_cast<uint16_t>(Named(l, 2, "control", kControls, std::size(kControls)));
            args(3, 0);
        } else if (kind == "bomb") {
            e.kind = kBombEffect;
            e.id = static_cast<uint16_t>(Named(l, 2, "bomb effect", kBombs, std::size(kBombs)));
            args(3, 0);
        } else if (kind == "flow") {
            e.kind = kFlow;
            e.id = static_cast<uint16_t>(Named(l, 2, "flow", kFlows, std::size(kFlows)));
            args(3, 0);
        } else if (kind == "info") {
            e.kind = kInformation;
            int k = l.Int(2, "message kind", 0, 65535);
            if (InformationLife(k) < 0)
                l.Fail("message kind " + std::to_string(k) + " is not one a timeline shows (5 12 14 90 91 92 100 101 102 110 120 200)");
            e.id = static_cast<uint16_t>(k);
            args(3, 1);
            // The largest value allowed depends on the message kind (for example 9 for kind 110).
            // Kinds not listed here accept only 0.
            long long hi = k == 91 ? 3 : k == 92 ? 4 : k == 110 ? 9 : k == 5 ? 4 : k == 120 ? 1 : 0;
            e.arg1 = arg(3, "value", 0, hi, 0);
        } else if (kind == "global") {
            e.kind = kGlobalInfo;
            int k = l.Int(2, "banner kind", 0, 65535);
            if (k != 10 && k != 21) l.Fail("a timeline shows banner kinds 10 (absorb tally) and 21 (warning mark) only");
            e.id = static_cast<uint16_t>(k);
            args(3, 1);
            // Banner 21 takes 0 or 1; banner 10 takes only 0.
            e.arg1 = arg(3, "value", 0, k == 21 ? 1 : 0, 0);
        } else if (kind == "nothing") {
            e.kind = kNothing;
            args(2, 0);
        } else if (kind == "trigger") {
            e.kind = kTrigger;
            args(2, 0);
        } else if (kind == "notice") {
            l.Fail("text notices freeze play over an empty box and swallow the events in their freeze; the game uses none");
        } else {
            l.Fail("unknown event kind '" + kind + "' (enemy boss control bomb flow info global nothing trigger)");
        }
        if (haveFlag && e.kind != kEnemy) l.Fail("only enemies take a flag");
        if (e.stay && e.kind != kEnemy) l.Fail("only enemies take 'stay'");
        // Events are checked one at a time against the previous event, so equal frames are allowed
        // here. The whole-timeline pass forbids sharing a frame only after a holding event.
        if (!ev.empty() && e.frame < ev.back().frame)
            l.Fail("frame " + std::to_string(e.frame) + " comes before the last event's frame " +
                   std::to_string(ev.back().frame) + " (events must be in time order)");
        ev.push_back(e);
    }
    if (ev.empty()) throw SourceError(file, 1, "the timeline has no events");

    // Whole-timeline rules.
    const StageEventRec* holdBy = nullptr;   // an event after which the timeline must move on
    // Records the first clear board; a second one is an error, and a boss after it is too.
    const StageEventRec* flowClear = nullptr;
    const StageEventRec* flowEnd = nullptr;
    // Enemies that stand still and are not marked 'stay'. Each must be removed by a 'bomb kill'
    // before the next boss, before 'flow end', or before the timeline runs out.
    std::vector<const StageEventRec*> standing;
    // Each pair is [show frame, show frame + lifetime]. One list holds field messages and the
    // other holds banners, so the two have separate limits.
    std::vector<std::pair<int, int>> info, global;   // alive spans
    for (const auto& e : ev) {
        auto fail = [&](const std::string& m) { throw SourceError(file, e.line, m); };
        // Once 'flow end' has been seen, any later event fails, so the end must be the timeline's
        // last event.
        if (flowEnd) fail("nothing may follow the end of the stage (line " + std::to_string(flowEnd->line) + ")");
        if (holdBy && e.frame <= holdBy->frame)
            fail("this event shares frame " + std::to_string(e.frame) + " with the boss, talk or clear board of line " +
                 std::to_string(holdBy->line) + ", so it would fire before that is over: give it a later frame");
        // holdBy only covers the single next event. Since frames never decrease, that next event
        // must have a strictly later frame.
        holdBy = nullptr;
        // A boss, a talk or talk-hold (control 0 or 1) and the clear board (flow 0) hold the
        // timeline. An event that follows one of them must have a later frame.
        if (e.kind == kBoss || (e.kind == kControl && e.id <= 1) || (e.kind == kFlow && e.id == 0)) holdBy = &e;
        // Only a boss or 'flow end' checks the standing list, and only the first standing enemy is
        // reported. After the check the list is cleared, so the next stretch starts empty.
        if (e.kind == kBoss || (e.kind == kFlow && e.id == 1)) {
            for (const auto* s : standing)
                throw SourceError(file, s->line,
                                  "this standing enemy never leaves by itself: clear it with 'bomb kill' before the " +
                                      std::string(e.kind == kBoss ? "boss" : "end") + " of line " +
                                      std::to_string(e.line) + ", or mark it 'stay'");
            standing.clear();
        }
        if (e.kind == kEnemy) {
            // The id was already checked against kEnemies during parsing, so this lookup by number
            // always finds the class.
            const EnemyClass* c = FindEnemy(std::to_string(e.id));
            if (Stands(*c, e.arg3) && !e.stay) standing.push_back(&e);
        }
        // 'bomb kill' (id 2) removes every enemy that was standing up to that point; the other
        // bomb effects leave the list as it is.
        if (e.kind == kBombEffect && e.id == 2) standing.clear();
        if (e.kind == kFlow && e.id == 0) {
            if (tk == TimelineKind::Demo) fail("a demo has no clear board: it would wait for a key that never comes");
            if (flowClear) fail("the stage is cleared twice (first on line " + std::to_string(flowClear->line) + ")");
            flowClear = &e;
        }
        if (e.kind == kFlow && e.id == 1) {
            // Demos may end without a clear board; a stage needs one first.
            if (tk == TimelineKind::Stage && !flowClear) fail("the stage ends before its clear board ('flow clear')");
            flowEnd = &e;
        }
        if (e.kind == kBoss && flowClear)
            fail("a boss after the clear board (line " + std::to_string(flowClear->line) +
                 "): the stage's bosses come before it is cleared");
        // A demo may not have controls 0..4, which are the talk controls. A camera release (10) is
        // still allowed.
        if (tk == TimelineKind::Demo && e.kind == kControl && e.id <= 4) fail("a demo starts no talks");
        if (tk == TimelineKind::Demo && e.kind == kBoss && (e.id == 2 || e.id == 4))
            fail("a demo has no stage boss (its talks would need dialogue)");
        if (e.kind == kInformation || e.kind == kGlobalInfo) {
            auto& alive = e.kind == kInformation ? info : global;
            int life = e.kind == kInformation ? InformationLife(e.id) : GlobalInfo::Lifetime(e.id);
            // Spans that end before this frame are dropped. A span that ends exactly on this frame
            // still counts as shown, before the new one is added.
            alive.erase(std::remove_if(alive.begin(), alive.end(), [&](auto& s) { return s.second < e.frame; }),
                        alive.end());
            alive.push_back({e.frame, e.frame + life});
            // For example, banners shown at frames 100, 110 and 120, each with a lifetime of at
            // least 20, leave three alive at frame 120. That is more than 2, so the third one
            // fails.
            size_t room = e.kind == kInformation ? 9 : 2;
            if (alive.size() > room)
                fail("more than " + std::to_string(room) + (e.kind == kInformation ? " field messages" : " banners") +
                     " would be shown at once: the extra one would be dropped");
        }
    }
    // Because events after 'flow end' are already rejected, this only catches a timeline with no
    // end at all.
    if (!flowEnd) throw SourceError(file, ev.back().line, "the timeline never ends the stage ('flow end')");
    // Standing enemies after the last boss or end, with no kill after them, are reported here.
    // Only the first one is named.
    if (!standing.empty())
        throw SourceError(file, standing.front()->line,
                          "this standing enemy never leaves by itself: clear it with 'bomb kill' before the end, or mark it 'stay'");
    return ev;
}

// ---- dialogue --------------------------------------------------------------------------

namespace {
// The portraits painted for the cast: 1 Bravika, 2 Peldrin, 3 Quorra, 4 Fenwyl,
// 5 Vessane, 6 Sprelle, 7 Orbelk, 8 Tindrel, 11 Dallimer.
bool HasPortrait(int n) { return (n >= 1 && n <= 8) || n == 11; }
// A line starts 130 pixels into its 400-pixel window: 16 full-width characters of
// the 16-pixel font fit with a margin.
constexpr size_t kTalkLineBytes = 32;
}  // namespace

// Each 'character' line opens a new list that starts with a placeholder record, and each 'end'
// closes one talk. The lines in between become TalkRecs of that character. `talks` receives the
// talk count, which must be the same for every character.
std::vector<std::vector<TalkRec>> ParseDialogue(const std::vector<SourceLine>& src, int characters, int& talks) {
    std::string file = src.empty() ? "dialogue" : src.front().file;
    std::vector<std::vector<TalkRec>> out;
    std::vector<int> talkCount;
    std::vector<int> headerLine;
    bool open = false;   // a talk has lines not yet ended
    for (const auto& l : src) {
        const std::string& k = l.Name(0, "command");
        if (k == "character") {
            l.Expect(2);
            // Characters must appear in the order 0, 1, 2, and so on. The index check uses
            // out.size(), so a skipped or repeated number fails at once.
            int c = l.Int(1, "character", 0, characters - 1);
            if (c != static_cast<int>(out.size()))
                l.Fail("characters come in order 0.." + std::to_string(characters - 1) + "; expected character " +
                       std::to_string(out.size()));
            if (open) l.Fail("the last talk of the previous character does not end with 'end'");
            // The placeholder has command 1 (the same as 'end') and no text. The source line is
            // kept so that errors can still point to it.
            out.push_back({TalkRec{1, "", "", 0, l.number}});   // record 0: never read at a talk's start
            talkCount.push_back(0);
            headerLine.push_back(l.number);
            continue;
        }
        if (out.empty()) l.Fail("a talk line before the first 'character' line");
        TalkRec t;
        t.line = l.number;
        if (k == "say") {
            l.ExpectRange(4, 5);
            int portrait = l.Int(1, "portrait", 1, 13);
            if (!HasPortrait(portrait))
                l.Fail("portrait " + std::to_string(portrait) + " has no picture (the cast is 1-8 and 11)");
            int expression = l.Int(2, "expression", 0, 9);
            t.command = 20;
            // Portrait and expression are packed into one number. Portrait 3 with expression 7
            // gives 37; since expression is a single digit, the two can be split again.
            t.param = static_cast<int16_t>(portrait * 10 + expression);
            // The length limit is checked after the text is converted to CP932, where a full-width
            // character takes 2 bytes. That is why 32 bytes hold 16 characters, and why half-width
            // text fits up to 32 characters.
            t.text1 = ToCp932(l, l.Text(3, "first line"));
            t.text2 = l.size() > 4 ? ToCp932(l, l.Text(4, "second line")) : "";
            for (const std::string* s : {&t.text1, &t.text2})
                if (s->size() > kTalkLineBytes)
                    l.Fail("a dialogue line is " + std::to_string(s->size()) +
                           " bytes; the window holds 16 full-width characters (32 bytes)");
            if (t.text1.empty() && t.text2.empty()) l.Fail("a speaker line without text");
            open = true;
        } else if (k == "slide") {
            l.Expect(1);
            t.command = 21;
            open = true;
        } else if (k == "idle") {
            l.Expect(1);
            t.command = 2;
            open = true;
        } else if (k == "intro") {
            l.Expect(2);
            t.command = 30;
            t.param = static_cast<int16_t>(l.Int(1, "introduction (0 Vessane, 1 Sprelle)", 0, 1));
            open = true;
        } else if (k == "wait") {
            l.Expect(1);
            t.command = 999;
            open = true;
        } else if (k == "end") {
            l.Expect(1);
            // `open` is true only after a command other than 'end', so every counted talk has at
            // least one line.
            if (!open) l.Fail("an empty talk (two 'end' lines in a row, or 'end' right after 'character')");
            t.command = 1;
            open = false;
            // Only 'end' adds to the talk count. The count for each character is compared with
            // character 0's after the whole file is read.
            ++talkCount.back();
        } else {
            l.Fail("unknown talk command '" + k + "' (character say slide idle intro wait end)");
        }
        out.back().push_back(t);
    }
    // `open` can only be true after at least one line, so src.back() exists here.
    if (open) throw SourceError(file, src.back().number, "the last talk does not end with 'end'");
    if (static_cast<int>(out.size()) != characters)
        throw SourceError(file, src.empty() ? 1 : src.back().number,
                          "the dialogue has " + std::to_string(out.size()) + " characters, the stage needs " +
                              std::to_string(characters));
    // Every character must start the same number of talks as character 0. The error points at the
    // header line of the first character that differs.
    for (int c = 1; c < characters; ++c)
        if (talkCount[static_cast<size_t>(c)] != talkCount[0])
            throw SourceError(file, headerLine[static_cast<size_t>(c)],
                              "character " + std::to_string(c) + " has " + std::to_string(talkCount[static_cast<size_t>(c)]) +
                                  " talks, character 0 has " + std::to_string(talkCount[0]) +
                                  ": the stage starts the same talks whoever plays");
    // Gives 0 when there are no characters; the size check above has already failed unless
    // `characters` is 0.
    talks = talkCount.empty() ? 0 : talkCount[0];
    return out;
}

// ---- camera scripts ---------------------------------------------------------------------

namespace {
// Maps script words to command numbers. 50 (section), 60 (hold), 61 (stop) and 99 (wait) have
// their own argument shapes in ParseCamera and their own roles in WalkCamera.
const NamedId kCameraCommands[] = {
    {"x", 0},        {"y", 1},        {"speed", 10},   {"yaw", 20},      {"pitch", 21},   {"roll", 22},
    {"fogr", 30},    {"fogg", 31},    {"fogb", 32},    {"overlay", 35},  {"fogstart", 40}, {"fogend", 41},
    {"near", 42},    {"far", 43},     {"section", 50}, {"hold", 60},     {"stop", 61},    {"wait", 99}};
}

std::vector<CameraRec> ParseCamera(const std::vector<SourceLine>& src) {
    std::vector<CameraRec> out;
    for (const auto& l : src) {
        CameraRec c;
        c.line = l.number;
        c.command = Named(l, 0, "camera command", kCameraCommands, std::size(kCameraCommands));
        if (c.command == 50) {            // section <n>
            l.Expect(2);
            // For a section change, the frames field holds the section number (1..3), not a
            // duration.
            c.frames = l.Int(1, "section", 1, 3);
        } else if (c.command == 60 || c.command == 61) {   // hold / stop [frames]
            l.ExpectRange(1, 2);
            // The frame count is optional for hold and stop and defaults to 0. A 0 makes the
            // command part of the block around it rather than starting one.
            c.frames = l.size() > 1 ? l.Int(1, "frames", 0, 1000000) : 0;
        } else if (c.command == 99) {     // wait <frames>
            l.Expect(2);
            c.frames = l.Int(1, "frames", 1, 1000000);
        } else {                          // <cmd> <value> [to|by] [frames]
            l.ExpectRange(2, 4);
            c.value = static_cast<float>(l.Number(1, "value", -1e6, 1e6));
            if (l.size() > 2) {
                const std::string& m = l.Name(2, "'to' or 'by'");
                if (m != "to" && m != "by") l.Fail("write 'to' (the value is reached) or 'by' (the value is added)");
                c.toTarget = m == "to" ? 1 : 0;
            }
            c.frames = l.size() > 3 ? l.Int(3, "frames", 0, 1000000) : 0;
        }
        out.push_back(c);
    }
    return out;
}

namespace {

// WalkCamera's result. CheckStage pairs holds[k] and holdRead[k] with the k-th camera release of
// the timeline.
struct CameraTiming {
    std::vector<const CameraRec*> holds;   // in script order
    std::vector<int> holdRead;             // camera frames at which each is read, before any release
};

// Walks the script as the background reads it and checks its shape. `releases`
// are the frames of the timeline's camera releases (used to time what follows a
// hold).
CameraTiming WalkCamera(const std::string& file, const std::vector<CameraRec>& s, const std::vector<int>& releases) {
    // Both lists get one entry per hold, pushed at the same time, so their indexes always match.
    CameraTiming t;
    auto fail = [&](const CameraRec& c, const std::string& m) { throw SourceError(file, c.line, m); };
    if (s.empty()) throw SourceError(file, 1, "the camera script is empty");
    // nearClip, farClip and speed start from these values and change only in initial blocks, or
    // for speed, in applied blocks. Errors raised through the lambdas point at the command where a
    // limit was broken.
    double nearClip = 100, farClip = 4000, speed = 0;
    int section = 1;
    auto checkSpeed = [&](const CameraRec& c) {
        if (speed < 0) fail(c, "the scroll speed falls below 0 here: the ground would run away from the camera");
    };
    // An initial block: every command up to and including the next stop (61).
    auto initial = [&](size_t i) {
        size_t k = i;
        if (s[i].command == 50) section = s[i].frames;
        for (; k < s.size() && s[k].command != 61; ++k) {
            if (s[k].command == 60) fail(s[k], "a hold inside an initial block does nothing");
            if (s[k].command == 50 && k != i) fail(s[k], "a section change inside an initial block");
            if (s[k].command == 42) nearClip = s[k].value;
            if (s[k].command == 43) farClip = s[k].value;
            if (s[k].command == 10) speed = s[k].value;
            checkSpeed(s[k]);
        }
        if (k >= s.size()) fail(s[i], "this initial block never ends: close it with 'stop'");
        if (section == 3) farClip = 6000;   // the forest's dome sets its own clip
        if (!(nearClip > 0)) fail(s[k], "the near clip must lie ahead of the camera (above 0)");
        if (!(farClip >= nearClip + 100) || !std::isfinite(farClip))
            fail(s[k], "the far clip must be at least 100 beyond the near clip");
        if (section == 1 && farClip < 200)
            fail(s[k], "the far clip must be at least 200: the distant fields stand 200 inside it");
        return k + 1;
    };
    size_t i = initial(0);
    long long now = 0;
    size_t released = 0;
    while (i < s.size()) {
        const CameraRec& c = s[i];
        if (c.command == 50) {
            i = initial(i);
            continue;
        }
        // Outside initial blocks, each block must open with a command that has at least 1 frame;
        // the frames-0 commands after it are part of that same block.
        if (c.frames <= 0) fail(c, "a command outside a block needs frames >= 1 (with 0 it is skipped)");
        // The block: this command and every following frames-0 command but a section change.
        size_t k = i + 1;
        while (k < s.size() && s[k].frames == 0 && s[k].command != 50) ++k;
        // A hold or a stop anywhere in the block marks the whole block that way, even when it is
        // not the block's first command.
        bool hold = false, stop = false;
        for (size_t j = i; j < k; ++j) {
            if (s[j].command == 42 || s[j].command == 43) fail(s[j], "near and far clip change nothing inside a block");
            if (s[j].command == 60) hold = true;
            if (s[j].command == 61) stop = true;
        }
        // A block closed by a hold or a stop never applies its steps.
        for (size_t j = i; j < k && !hold && !stop; ++j)
            if (s[j].command == 10) {
                // 'to' sets the speed; 'by' adds to it. Speed 2 followed by "speed -3 by" gives
                // -1, and checkSpeed fails.
                speed = s[j].toTarget ? s[j].value : speed + s[j].value;
                checkSpeed(s[j]);
            }
        if (stop) {
            // A stop ends the walk. Any command after it, even a section change, is reported as
            // never read.
            if (k < s.size()) fail(s[k], "the camera stops for good before this command (line " +
                                             std::to_string(s[i].line) + "), so it is never read");
            break;
        }
        if (hold) {
            t.holds.push_back(&c);
            // The time at which the hold is read. CheckStage requires the matching release to come
            // strictly after it.
            t.holdRead.push_back(static_cast<int>(now));
            // The next block is read in the frame of the release; the timeline's frame
            // is the earliest that can be.
            if (released < releases.size()) now = std::max<long long>(now, releases[released]);
            ++released;
        } else {
            // A block of n frames takes n+1 camera frames before the next block is read. A block
            // of 30 frames read at frame 0 lets the next one be read at 31.
            now += c.frames + 1;
        }
        i = k;
    }
    return t;
}

}  // namespace

// Runs after all three sources are parsed. Errors are reported in the file where the fix belongs:
// a wrong talk count in the dialogue, an unreleased hold in the camera script, and an extra or
// early release in the timeline.
void CheckStage(const std::string& timelineFile, const std::vector<StageEventRec>& events, int dialogueTalks,
                const std::string& dialogueFile, const std::string& cameraFile, const std::vector<CameraRec>& camera) {
    int talks = 0;
    std::vector<int> releases;
    std::vector<const StageEventRec*> releaseEvents;
    for (const auto& e : events) {
        // Each control 0..4 starts one talk, and each boss adds the talks it starts by itself.
        if (e.kind == kControl && e.id <= 4) ++talks;
        if (e.kind == kBoss) talks += BossTalks(e.id);
        if (e.kind == kControl && e.id == 10) {
            releases.push_back(e.frame);
            releaseEvents.push_back(&e);
        }
    }
    if (talks != dialogueTalks)
        throw SourceError(dialogueFile, 1,
                          "the dialogue has " + std::to_string(dialogueTalks) + " talks per character, but " + timelineFile +
                              " starts " + std::to_string(talks) + " (its talk events and its bosses' talks)");
    CameraTiming ct = WalkCamera(cameraFile, camera, releases);
    // Holds and releases are paired in order. When the counts differ, the first one without a
    // partner is reported: the extra hold if there are more holds, otherwise the extra release.
    if (ct.holds.size() != releases.size()) {
        if (ct.holds.size() > releases.size())
            throw SourceError(cameraFile, ct.holds[releases.size()]->line,
                              "this hold has no 'control camera-release' in " + timelineFile + ": the camera would wait forever");
        throw SourceError(timelineFile, releaseEvents[ct.holds.size()]->line,
                          "this camera release has no hold in " + cameraFile + " to release");
    }
    // A release at or before the frame where the camera reads its hold would come too early, and
    // the hold would then never end. For example, a hold read at frame 31 needs its release at
    // frame 32 or later.
    for (size_t k = 0; k < releases.size(); ++k)
        if (ct.holdRead[k] >= releases[k])
            throw SourceError(timelineFile, releaseEvents[k]->line,
                              "the camera reaches its hold (" + cameraFile + " line " + std::to_string(ct.holds[k]->line) +
                                  ") at frame " + std::to_string(ct.holdRead[k]) +
                                  " at the earliest: a release this early would come first and the hold would never end");
}

// ---- scenery maps ----------------------------------------------------------------------

namespace {
// Piece lengths of the background's sections (world units) and the objects a
// piece may carry, so that no more than about 350 live at once.
double PieceLength(int section) { return section == 1 ? 1800 : section == 2 ? 750 : 4600; }
// Section 1 pieces are 1800 units long and take 80 objects; section 2 takes 750 and 45; anything
// else, 4600 and 100. Sections 101..103 are looked up here with 100 taken off.
int PieceBudget(int section) { return section == 1 ? 80 : section == 2 ? 45 : 100; }
}  // namespace

// Each 'obj' line adds one object and each 'row' line adds a run of objects. All of them go
// through `add`, which checks z against the section's piece length and adds up objects per
// section.
std::vector<ObjMapRec> ParseObjMap(const std::vector<SourceLine>& src) {
    std::vector<ObjMapRec> out;
    std::map<int, int> perSection;
    std::map<int, int> firstLine;
    auto add = [&](const SourceLine& l, int section, int model, double x, double y, double z, double scale, double spread) {
        // Sections 101..103 place objects once after a background trigger, but their z must still
        // fit the piece of the section they belong to (1..3).
        int base = section > 100 ? section - 100 : section;
        if (z < 0 || z >= PieceLength(base))
            l.Fail("z " + std::to_string(z) + " is outside the section's piece (0 to below " +
                   std::to_string(static_cast<int>(PieceLength(base))) + ")");
        ObjMapRec r;
        r.line = l.number;
        r.section = static_cast<uint16_t>(section);
        r.model = model;
        r.x = static_cast<float>(x);
        r.y = static_cast<float>(y);
        r.z = static_cast<float>(z);
        r.scale = static_cast<float>(scale);
        r.spread = static_cast<float>(spread);
        out.push_back(r);
        // Only the repeating sections 1..3 count toward the budget. The count covers every object
        // in that section across the whole map.
        if (section < 100) {
            if (!firstLine.count(section)) firstLine[section] = l.number;
            if (++perSection[section] > PieceBudget(section))
                l.Fail("section " + std::to_string(section) + " gets more than " + std::to_string(PieceBudget(section)) +
                       " objects a piece: too many would be alive at once");
        }
    };
    // l.Int allows the whole range 1..103, and this check narrows it to the two valid groups.
    auto section = [&](const SourceLine& l) {
        int s = l.Int(1, "section", 1, 103);
        if (!((s >= 1 && s <= 3) || (s >= 101 && s <= 103)))
            l.Fail("the section is 1-3, or 101-103 for objects placed once after a background trigger");
        return s;
    };
    for (const auto& l : src) {
        const std::string& k = l.Name(0, "record");
        if (k == "obj") {
            l.Expect(8);
            int s = section(l);
            int model = l.Int(2, "model", 1, 6);
            add(l, s, model, l.Number(3, "x", -10000, 10000), l.Number(4, "y", -1000, 5000),
                l.Number(5, "z", -1e6, 1e6), l.Number(6, "scale", 0.01, 100), l.Number(7, "spread", 0, 10000));
        } else if (k == "row") {
            l.Expect(10);
            int s = section(l);
            std::vector<int> models;
            const std::string& ms = l.Name(2, "models");
            size_t p = 0;
            // Splits the word at each '/'. "3/4/5" gives 3, 4 and 5, and the loop stops when p
            // passes the end after the last part. A word with no '/' gives a single model.
            while (p <= ms.size()) {
                size_t q = ms.find('/', p);
                if (q == std::string::npos) q = ms.size();
                long long m;
                if (!ParseIntWord(ms.substr(p, q - p), m) || m < 1 || m > 6)
                    l.Fail("models are 1-6, several as 3/4/5");
                models.push_back(static_cast<int>(m));
                p = q + 1;
            }
            double x = l.Number(3, "x", -10000, 10000), y = l.Number(4, "y", -1000, 5000);
            double z0 = l.Number(5, "first z", -1e6, 1e6), dz = l.Number(6, "z step", 1, 1e5);
            int count = l.Int(7, "count", 1, 200);
            double scale = l.Number(8, "scale", 0.01, 100), spread = l.Number(9, "spread", 0, 10000);
            // Models repeat in turn along the row, and z goes up by dz for each object. With
            // models 3/4, count 5, z0 0 and dz 100 in section 2, this places models 3,4,3,4,3 at z
            // 0..400. A count of 9 would reach z 800 and fail the 750 piece length.
            for (int n = 0; n < count; ++n)
                add(l, s, models[static_cast<size_t>(n) % models.size()], x, y, z0 + dz * n, scale, spread);
        } else {
            l.Fail("unknown record '" + k + "' (obj row)");
        }
    }
    // An empty map is an error even though every line in it may be valid.
    if (out.empty()) throw SourceError(src.empty() ? "objmap" : src.front().file, 1, "the map places nothing");
    return out;
}

// ---- the packs ----------------------------------------------------------------------

PackFiles CompilePacks(const std::string& contentDir) {
    // Reads a file relative to the content directory. Errors name it as content/<rel>, which
    // matches the names CheckStage is given below.
    auto source = [&](const std::string& rel) { return ReadSource(contentDir + "/" + rel, "content/" + rel); };
    PackFiles pf;
    struct StageSrc { const char* timeline; const char* story; const char* camera; const char* objmap; };
    const StageSrc stages[2] = {{"stage/stage1.txt", "story/stage1.txt", "camera/stage1.txt", "objmap/stage1.txt"},
                                {"stage/stage2.txt", "story/stage2.txt", "camera/stage2.txt", "objmap/stage2.txt"}};
    std::vector<DataPackEntryIn> stageEntries, storyEntries, cameraEntries, objEntries;
    // Eight dialogue slots: stage s (0-based) for character c is at 3s+c, and demos 1 and 2 are at
    // 6 and 7. This order must match storyNames below.
    std::vector<std::vector<TalkRec>> story(8);
    for (int s = 0; s < 2; ++s) {
        const StageSrc& ss = stages[s];
        std::vector<StageEventRec> ev = ParseTimeline(source(ss.timeline), TimelineKind::Stage);
        int talks = 0;
        // Each stage's dialogue must have exactly 3 characters. The talks count it returns is
        // checked against the timeline by CheckStage.
        std::vector<std::vector<TalkRec>> d = ParseDialogue(source(ss.story), 3, talks);
        std::vector<CameraRec> cam = ParseCamera(source(ss.camera));
        std::vector<ObjMapRec> obj = ParseObjMap(source(ss.objmap));
        CheckStage(std::string("content/") + ss.timeline, ev, talks, std::string("content/") + ss.story,
                   std::string("content/") + ss.camera, cam);
        stageEntries.push_back({"stage" + std::to_string(s + 1), StageEntryBytes(ev)});
        // Dialogue entry = 3 x (stage - 1) + character.
        for (int c = 0; c < 3; ++c) story[static_cast<size_t>(3 * s + c)] = d[static_cast<size_t>(c)];
        cameraEntries.push_back({"stage" + std::to_string(s + 1), CameraEntryBytes(cam)});
        objEntries.push_back({"stage" + std::to_string(s + 1), ObjMapEntryBytes(obj)});
    }
    for (int demo = 1; demo <= 2; ++demo) {
        std::string rel = "stage/demo" + std::to_string(demo) + ".txt";
        // Demo timelines are parsed with the demo rules, which ban clear boards, talks and talking
        // bosses. Demos have no camera script, object map or dialogue source, so CheckStage is not
        // run for them.
        stageEntries.push_back({"demo" + std::to_string(demo), StageEntryBytes(ParseTimeline(source(rel), TimelineKind::Demo))});
        // Demos start no talks: their dialogue entries hold only the first record.
        story[static_cast<size_t>(5 + demo)] = {TalkRec{1, "", "", 0, 0}};
    }
    static const char* const storyNames[8] = {"stage1_bravika", "stage1_peldrin", "stage1_quorra", "stage2_bravika",
                                              "stage2_peldrin", "stage2_quorra", "demo1", "demo2"};
    for (int e = 0; e < 8; ++e) storyEntries.push_back({storyNames[e], StoryEntryBytes(story[static_cast<size_t>(e)])});
    // Building a pack can only fail as a whole. The error names the pack's output file, since
    // there is no source line to point to.
    auto build = [](const std::vector<DataPackEntryIn>& entries, const DataPackKey& key, const char* name) {
        std::vector<uint8_t> out;
        if (!BuildDataPack(entries, key, out)) throw SourceError(std::string(name) + ": the data pack could not be built");
        return out;
    };
    pf.stage = build(stageEntries, kStagePackKey, "dat\\stage.dat");
    pf.story = build(storyEntries, kStoryPackKey, "dat\\story.dat");
    pf.camera = build(cameraEntries, kCameraPackKey, "dat\\camera.dat");
    pf.objmap = build(objEntries, kObjMapPackKey, "dat\\objmap.dat");
    return pf;
}

}  // namespace content

/*
 * Drives a scripted, scrolling 3D background made of three parts: ground pieces kept in a row
 * pool, scenery entries in a fixed-capacity draw list ordered by ground distance, and a distant
 * dome mesh for each section. LoadStage with first set creates the row pool and loads the stage's
 * camera script and placement map. Every LoadStage then runs the script's opening commands, builds
 * the section's ground, dome and draw list, and lays the first rows. Each Update lays new rows as
 * the row cursor nears the far clip, and each row lays the section's scenery again at that row's
 * depth. The script is consumed in blocks of frames that ramp camera, fog and overlay values; a
 * command 50 inside a block swaps in another section's ground, scenery and dome. Draw shows the
 * dome, a fog-coloured backdrop, the ground pieces and then the scenery, fading the scenery out
 * near the far clip.
 */
#include "stage/background/back_manager.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <utility>

#include "framework/data_pack.h"
#include "framework/image_table.h"
#include "framework/random.h"
#include "framework/resources.h"
#include "framework/vmath.h"
#include "platform/byte_order.h"
#include "platform/kit.h"
#include "stage/field.h"

namespace {

// Pieces behind the camera stay until their far end passes this z; scenery until
// it passes kObjectBehind.
constexpr float kRowBehind = -500;
constexpr float kObjectBehind = -50;
// Scenery fades out over this distance before the far clip.
constexpr float kFadeDistance = 1200;
// Rows laid in one go at most. Sound data never comes near (the pool holds 19
// pieces); it keeps a damaged script with an absurd scroll speed or far clip
// from laying rows forever.
constexpr int32_t kMaxRowsAtOnce = 64;

// The distant view of a section comes back from its file this many frames
// before the camera script changes to it (a large picture decodes in a few
// frames' time on the decoding threads).
constexpr int32_t kDomeLeadFrames = 300;

// The picture of a section's distant view (none: 0).
int32_t DomePicture(uint16_t section) {
    // Only sections 1 and 3 have a distant view; every caller checks for a result above 0 before
    // it asks the kit to prepare or release pixels.
    return section == 1 ? ImageTable.Of(Pic::DistantField) : section == 3 ? ImageTable.Of(Pic::DistantForest) : 0;
}

// Takes the camera script's angles in degrees and uses the double pi, so its results can differ in
// the last bits from DomeRadians for the same number of degrees.
float ToRadians(double degrees) {
    const float turned = vmath::Mul(degrees, vmath::kPi);
    return vmath::Div(turned, 180);
}

// The dome's angles are degrees x pi / 180 with pi taken as a float, like the
// scenery's tilts (-20 degrees is -0.3490656, 76 degrees 1.3264492).
float DomeRadians(int32_t degrees) {
    const float turned = vmath::Mul(degrees, vmath::F(vmath::kPi));
    return vmath::Div(turned, 180);
}

// Inverse of ToRadians; NextCameraBlock uses it to express a current angle in the script's degrees
// before working out a difference toward a target.
float ToDegrees(double radians) {
    const float turned = vmath::Mul(radians, 180);
    return vmath::Div(turned, vmath::kPi);
}

// Copies the four little-endian bytes into a float with memcpy, so p needs no particular
// alignment.
float FloatAt(const uint8_t* p) {
    const uint32_t bits = le::Get32(p);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// Record layout: command in bytes 0-3, value in bytes 4-7, the toTarget flag in byte 8, and frames
// in bytes 12-15; bytes 9-11 are not read. For command 50, frames holds a section number rather
// than a frame count.
CameraCommand ReadCameraCommand(const uint8_t* p) {
    CameraCommand c;
    c.command = static_cast<int32_t>(le::Get32(p));
    c.value = FloatAt(p + 4);
    c.toTarget = p[8];
    c.frames = static_cast<int32_t>(le::Get32(p + 12));
    return c;
}

// Layout: section in bytes 0-1, model in bytes 4-7, then x, y, z, scale and spread as floats from
// byte 8. Bytes 2-3 are not read. A section of 100 or more marks an extra belonging to section
// minus 100.
ObjMapRecord ReadObjMapRecord(const uint8_t* p) {
    ObjMapRecord r;
    r.section = le::Get16(p);
    r.model = static_cast<int32_t>(le::Get32(p + 4));
    r.x = FloatAt(p + 8);
    r.y = FloatAt(p + 12);
    r.z = FloatAt(p + 16);
    r.scale = FloatAt(p + 20);
    r.spread = FloatAt(p + 24);
    return r;
}

// Fills a record array from an unscrambled pack entry: the header's record size
// must be the type's and its records must lie within the entry.
template <class T, class Read>
bool LoadRecords(BackManager::RecordArray<T>& array, const uint8_t* data, size_t size, Read read) {
    DataPackRecords recs;
    // Checking the record size first means the read callback never reads a record longer than the
    // one stored. When the later allocation fails, the old records have already been freed.
    if (!ReadDataPackRecords(data, size, recs) || recs.recordSize != T::kRecordBytes) return false;
    array.Free();
    if (recs.count > 0) {
        array.items.reset(new (std::nothrow) T[static_cast<size_t>(recs.count)]);
        if (!array.items) return false;
    }
    for (int32_t i = 0; i < recs.count; ++i)
        array.items[i] = read(recs.records + static_cast<size_t>(T::kRecordBytes) * static_cast<size_t>(i));
    array.count = recs.count;
    // A cursor of -1 marks an empty array, or one read to its end (see Advance).
    array.cursor = recs.count > 0 ? 0 : -1;
    return true;
}

// Loads a stage's entry of a pack into a record array; a failure is logged with the
// entry's name ("<what> の N 番）").
template <class Pack, class Key, class T, class Read>
bool LoadStageRecords(Pack& pack, const Key& key, int32_t stage, BackManager::RecordArray<T>& array, Read read,
                      const char* what) {
    // Stage numbers start at 1, so stage 1 reads entry 0. The cast wraps a stage of 0 round to
    // entry 65535.
    const uint16_t index = static_cast<uint16_t>(stage - 1);
    const bool ok = ParseDataPackEntry(pack, key, index, [&](const uint8_t* d, size_t n) {
        return LoadRecords(array, d, n, read);
    });
    if (!ok) {
        char line[96];
        // The what text opens a bracket that this format closes after the entry index.
        std::snprintf(line, sizeof line, "%s の %u 番）を読み込めませんでした。\n", what, index);
        AppendLogLine(line);
    }
    return ok;
}

template <class T>
void Advance(BackManager::RecordArray<T>& array) {
    // With count 3 the cursor goes 0, 1, 2 and then -1, and it stays at -1.
    array.cursor = array.cursor + 1 < array.count ? array.cursor + 1 : -1;
}

// spread x (r - 50) / 50 for one draw r of 0..100.
float Jitter(float spread) {
    // Maps r from 0..100 onto -spread..+spread. For example, spread 30 and r 75 give 30 x 25 / 50
    // = 15.
    const int32_t r = GetRandomUpTo(100);
    const float scaled = vmath::Mul(spread, r - 50);
    return vmath::Div(scaled, 50);
}

// The distance that orders and fades scenery: along the ground from the camera's
// x, ignoring height.
float GroundDistance(float x, float z, float cameraX) {
    // The camera is taken to stand at z 0, so z is used as it stands. For example, x 30, z 40 and
    // cameraX 0 give a distance of 50.
    const float dx = vmath::Sub(x, cameraX);
    const float dxx = vmath::Mul(dx, dx);
    const float zz = vmath::Mul(z, z);
    const float sum = vmath::Add(dxx, zz);
    return vmath::Sqrtf(sum);
}

}  // namespace

// One ground piece: z is its near end and length its extent along z. ScrollObjects drops the piece
// once z + length falls behind kRowBehind.
BackBase::BackBase(int32_t m, float pz, float len, float s, float ox, float oy, float sx, float sy)
    : model(m), z(pz), length(len), scale(s), offsetX(ox), offsetY(oy), slopeX(sx), slopeY(sy) {}

// ---- life ---------------------------------------------------------------------------

void BackManager::Init(StageField* stage) {
    // Everything held from an earlier stage is freed before the defaults are set, so Init can be
    // called again. The defaults are clips 100..4000, fog 500..2500 in white, and overlay 255 (no
    // backdrop).
    ReleaseStage();
    Release();
    owner = stage;
    section = 1;
    scrollSpeed = 0;
    cameraX = cameraY = 0;
    rowCursor = rowLength = 0;
    rowOffsetX = rowOffsetY = rowSlopeX = rowSlopeY = 0;
    rowScale = 0;
    repeatRows = 1;
    rowModel = 0;
    nearClip = 100;
    farClip = 4000;
    fogStart = 500;
    fogEnd = 2500;
    fogRed = fogGreen = fogBlue = 255;
    overlayAlpha = 255;
    fogOn = 1;
    depthTest = 1;
    yaw = pitch = roll = 0;
    blockFrames = 0;
    for (float& s : steps) s = 0;
    extraObjects = 0;
}

void BackManager::FreeCamera() {
    dome.reset();
    camera.Free();
}

// Frees what belongs to one section (pieces, dome, draw list) but keeps the camera script and the
// placement map. It always returns true.
bool BackManager::ReleaseStage() {
    rowPool.Release();
    dome.reset();
    FreeDrawList();
    return true;
}

void BackManager::Release() {
    FreeCamera();
    FreeDrawList();
    objMap.Free();
    camera.Free();
}

// ---- loading ------------------------------------------------------------------------

bool BackManager::LoadStage(int32_t stage, bool first) {
    // Only the first call creates the pool, sets the initial camera and loads the files.
    // NextCameraBlock calls this with stage 0 and first false, so stage is unused then.
    if (first) {
        if (!rowPool.Create(kRowPoolCapacity)) {
            AppendLogLine("背景の地面の領域を確保できませんでした。\n");
            return false;
        }
        SetCamera();
        if (!LoadCamera(stage) || !LoadObjMap(stage)) return false;
    }
    // The opening commands, up to and including a 61, can change section through a command 50, so
    // the section is checked only after they run.
    RunCameraCommands();
    if (section < 1 || section > kFieldModelCount) return false;
    const FieldModelRecord& field = FieldModel[section - 1];
    rowModel = field.handle;
    rowLength = field.pieceLength;
    rowScale = field.scale;
    rowOffsetX = field.offsetX;
    rowOffsetY = field.offsetY;
    rowSlopeX = field.slopeX;
    rowSlopeY = field.slopeY;
    repeatRows = field.repeatRows;
    // A handle of 0 or -1 means the section has no ground model.
    if (rowModel == 0 || rowModel == -1) {
        char line[96];
        std::snprintf(line, sizeof line, "背景の区画%dには地面のモデルがありません。\n", section);
        AppendLogLine(line);
        return false;
    }
    // The draw list must exist before FillRows, because each laid row adds its scenery through
    // AddToDrawList, which refuses entries while no list is created.
    if (!LoadEffect(section)) return false;
    CreateDrawList();
    FillRows();
    depthTest = 1;
    EnableModelDepth();
    return true;
}

bool BackManager::LoadCamera(int32_t stage) {
    return LoadStageRecords(CameraPack, kCameraPackKey, stage, camera, ReadCameraCommand,
                            "カメラの台本（dat\\camera.dat");
}

bool BackManager::LoadObjMap(int32_t stage) {
    return LoadStageRecords(ObjMapPack, kObjMapPackKey, stage, objMap, ReadObjMapRecord,
                            "背景の配置（dat\\objmap.dat");
}

// Releases the other section's dome pixels, then prepares this section's and builds a fresh mesh.
// A section other than 1 or 3 gets an empty mesh, returns true, and draws no dome because the mesh
// is never built. A failed build drops the mesh and makes LoadStage fail.
bool BackManager::LoadEffect(uint16_t newSection) {
    // Only the section's own distant view is kept; the other comes back ahead
    // of its section (PrepareNextDome).
    for (const uint16_t other : {uint16_t{1}, uint16_t{3}})
        if (other != newSection && DomePicture(other) > 0) kit().ReleaseImagePixels(DomePicture(other));
    if (DomePicture(newSection) > 0) kit().PrepareImagePixels(DomePicture(newSection));
    dome.reset(new (std::nothrow) DomeMesh());
    if (!dome) return false;
    bool ok = true;
    if (newSection == 1) {
        // With the default far clip of 4000 the dome's radius is 3800.
        ok = dome->Build(vmath::Sub(farClip, 200), DomeRadians(-20), DomeRadians(20), DomeRadians(40), DomeRadians(0)) &&
             dome->SetMaterial(ImageTable.Of(Pic::DistantField));
    } else if (newSection == 3) {
        // This far clip stays in force for section 3: rows are then laid up to 6050, and scenery
        // fades from 4800.
        farClip = 6000;
        ok = dome->Build(4000, DomeRadians(-20), DomeRadians(76), DomeRadians(48), DomeRadians(5)) &&
             dome->SetMaterial(ImageTable.Of(Pic::DistantForest));
    }
    if (!ok) {
        dome.reset();
        AppendLogLine("背景の遠景を作れませんでした。\n");
    }
    return ok;
}

// ---- the camera script -----------------------------------------------------------------

void BackManager::PrepareNextDome() const {
    // Walks ahead from the cursor, adding up frames, and prepares the first section change it
    // meets unless that change is to the current section. Example: frames 120, 120 and 100 and
    // then a 50 give a sum of 340 before the 50 is reached, past the 300 lead, so nothing is
    // prepared until a later block.
    int32_t frames = 0;
    for (int32_t i = camera.cursor; !camera.AtEnd() && i < camera.count && frames <= kDomeLeadFrames; ++i) {
        const CameraCommand& c = camera.items[i];
        if (c.command == 50) {
            if (c.frames != section && DomePicture(static_cast<uint16_t>(c.frames)) > 0)
                kit().PrepareImagePixels(DomePicture(static_cast<uint16_t>(c.frames)));
            return;
        }
        frames += c.frames;
    }
}

// Commands 50, 60, 61 and any unknown code have no field, so they set no value here.
float* BackManager::FieldOf(int32_t command) {
    switch (command) {
    case 0: return &cameraX;
    case 1: return &cameraY;
    case 10: return &scrollSpeed;
    case 20: return &yaw;
    case 21: return &pitch;
    case 22: return &roll;
    case 30: return &fogRed;
    case 31: return &fogGreen;
    case 32: return &fogBlue;
    case 35: return &overlayAlpha;
    case 40: return &fogStart;
    case 41: return &fogEnd;
    case 42: return &nearClip;
    case 43: return &farClip;
    default: return nullptr;
    }
}

// Commands 42 and 43 have fields but no step, so the clip planes change only when
// RunCameraCommands applies them at once; inside a block they change nothing.
int32_t BackManager::StepOf(int32_t command) {
    switch (command) {
    case 0: return kCameraX;
    case 1: return kCameraY;
    case 10: return kScrollSpeed;
    case 20: return kYaw;
    case 21: return kPitch;
    case 22: return kRoll;
    case 30: return kFogRed;
    case 31: return kFogGreen;
    case 32: return kFogBlue;
    case 35: return kOverlayAlpha;
    case 40: return kFogStart;
    case 41: return kFogEnd;
    default: return -1;
    }
}

// Applies each command's value immediately and ignores its frames, converting angles to radians.
// The 61 that stops the loop is itself consumed.
void BackManager::RunCameraCommands() {
    while (!camera.AtEnd()) {
        const CameraCommand c = camera.items[camera.cursor];
        Advance(camera);
        const bool angle = c.command >= 20 && c.command <= 22;
        if (float* field = FieldOf(c.command)) *field = angle ? ToRadians(c.value) : c.value;
        if (c.command == 50) section = static_cast<uint16_t>(c.frames);
        if (c.command == 61) break;
    }
}

// The first command with frames above 0 opens a block of that many frames. The zero-frame commands
// after it join the block, each turned into a per-frame step. A command with 0 frames met before
// any block is open is passed over without effect.
void BackManager::NextCameraBlock() {
    for (float& s : steps) s = 0;
    blockFrames = 0;
    while (!camera.AtEnd()) {
        const CameraCommand c = camera.items[camera.cursor];
        // Returns without consuming the command, so the next call either opens the next block with
        // it or handles the section change with blockFrames at 0.
        if (blockFrames != 0 && (c.frames != 0 || c.command == 50)) return;
        if (c.command == 50) {
            // A section change: new ground, scenery and dome, and the commands up
            // to the next 61 at once.
            rowPool.Clear();
            FreeDrawList();
            section = static_cast<uint16_t>(c.frames);
            // Through RunCameraCommands, this also applies at once the commands up to the next 61.
            LoadStage(0, false);
            for (float& s : steps) s = 0;
            blockFrames = 0;
            continue;
        }
        if (blockFrames == 0) {
            PrepareNextDome();
            blockFrames = c.frames;
            if (blockFrames == 0) {
                Advance(camera);
                continue;
            }
        }
        const int32_t step = StepOf(c.command);
        if (step >= 0) {
            const float current = *FieldOf(c.command);
            const bool angle = c.command >= 20 && c.command <= 22;
            const float from = angle ? ToDegrees(current) : current;
            // Example: fogEnd is 2500 and a toTarget command with value 2000 over 50 frames gives
            // a change of -500, so each frame adds -10.
            const float change = c.toTarget ? vmath::Sub(c.value, from) : c.value;
            const float perFrame = vmath::Div(change, blockFrames);
            steps[step] = angle ? ToRadians(perFrame) : perFrame;
        }
        Advance(camera);
        if (c.command == 60) {
            // The script waits until the owner clears cameraHold; Update checks for this at the
            // start of each frame.
            blockFrames = kHolding;
            if (owner) owner->cameraHold = 1;
            return;
        }
        if (c.command == 61) {
            // Update never calls this method again after this point, so the rest of the script
            // does not run.
            blockFrames = kStopped;
            return;
        }
    }
}

// Runs in this order: scroll the row cursor, lay rows, check the hold, then either open the next
// block or apply one frame's steps. A block of N frames applies its steps on N calls, and the call
// after those opens the next block.
bool BackManager::Update() {
    rowCursor = vmath::Sub(rowCursor, scrollSpeed);
    // Once the hold is released, the same call goes on to NextCameraBlock because blockFrames is
    // now 0.
    if (blockFrames == kHolding && owner && owner->cameraHold == 0) blockFrames = 0;
    if (repeatRows)
        for (int32_t n = 0; n < kMaxRowsAtOnce && rowCursor < vmath::Add(farClip, 50); ++n) PlaceRow();
    if (blockFrames == kStopped || blockFrames == kHolding) return true;
    if (blockFrames <= 0) {
        NextCameraBlock();
        return true;
    }
    --blockFrames;
    cameraX = vmath::Add(cameraX, steps[kCameraX]);
    cameraY = vmath::Add(cameraY, steps[kCameraY]);
    scrollSpeed = vmath::Add(scrollSpeed, steps[kScrollSpeed]);
    fogStart = vmath::Add(fogStart, steps[kFogStart]);
    fogEnd = vmath::Add(fogEnd, steps[kFogEnd]);
    fogRed = vmath::Add(fogRed, steps[kFogRed]);
    fogGreen = vmath::Add(fogGreen, steps[kFogGreen]);
    fogBlue = vmath::Add(fogBlue, steps[kFogBlue]);
    yaw = vmath::Add(yaw, steps[kYaw]);
    pitch = vmath::Add(pitch, steps[kPitch]);
    roll = vmath::Add(roll, steps[kRoll]);
    overlayAlpha = vmath::Add(overlayAlpha, steps[kOverlayAlpha]);
    return true;
}

void BackManager::RefreshDomeLevel() {
    // Truncated toward zero, so an overlay of 254.9 gives level 254.
    if (dome) dome->level = vmath::TruncToInt(overlayAlpha);
}

// ---- pieces and scenery -----------------------------------------------------------------

void BackManager::FillRows() {
    if (repeatRows) {
        const float before = vmath::Sub(kRowBehind, rowLength);
        rowCursor = before;
        float b = kRowBehind;
        const float reach = vmath::Add(farClip, 50);
        const float limit = vmath::Add(reach, rowLength);
        for (int32_t n = 0; n < kMaxRowsAtOnce && b <= limit; ++n) {
            PlaceRow();
            b = vmath::Add(b, rowLength);
        }
        // One length behind the last piece: the first play frame lays one more.
        const float twice = vmath::Mul(2, rowLength);
        rowCursor = vmath::Sub(b, twice);
    } else {
        // Without repeating rows, a single piece is laid starting at z 0.
        rowCursor = -rowLength;
        PlaceRow();
    }
}

void BackManager::PlaceRow() {
    // A full pool still moves the cursor on, so the loop in Update ends instead of retrying the
    // same row.
    if (!rowPool.HasFreeSlot()) {
        rowCursor = vmath::Add(rowCursor, rowLength);
        return;
    }
    const float start = vmath::Add(rowCursor, rowLength);
    rowPool.Spawn(rowModel, start, rowLength, rowScale, rowOffsetX, rowOffsetY, rowSlopeX, rowSlopeY);
    PlaceObjects();
    // An extras flag set before a row covers only the scenery of that one row.
    extraObjects = 0;
    rowCursor = vmath::Add(rowCursor, rowLength);
}

void BackManager::PlaceObjects() {
    // The whole map is walked from its start for every row. Each record's z is relative to the
    // start of the piece just laid (r.z + rowCursor + rowLength).
    objMap.cursor = objMap.count > 0 ? 0 : -1;
    for (; !objMap.AtEnd(); Advance(objMap)) {
        const ObjMapRecord& r = objMap.items[objMap.cursor];
        const bool here = r.section < 100 && r.section == section;
        const bool extra = r.section >= 100 && extraObjects && r.section - 100 == section;
        // Records of other sections, and extras before their trigger, are passed over.
        if (r.model == 0 || !(here || extra)) continue;
        // A model number outside 1..6 falls back to entry 0; for example, model 9 uses
        // ObjectModel[0].
        const ObjectModelRecord& m = ObjectModel[r.model >= 1 && r.model <= 6 ? r.model : 0];
        if (m.parameter == 0) continue;   // names no model: places nothing
        BackDrawEntry e;
        e.manager = this;
        e.model = m.handle;
        e.kind = m.parameter;
        e.yaw = m.rotation[0];
        e.pitch = m.rotation[1];
        e.roll = m.rotation[2];
        e.x = r.x;
        e.y = r.y;
        const float along = vmath::Add(r.z, rowCursor);
        e.z = vmath::Add(along, rowLength);
        e.scale = r.scale;
        switch (m.pattern) {
        case 1: e.x = vmath::Add(e.x, Jitter(r.spread)); break;
        case 2: e.y = vmath::Add(e.y, Jitter(r.spread)); break;
        case 3: e.z = vmath::Add(e.z, Jitter(r.spread)); break;
        // Example: spread 100, r1 50 and r2 75 give a distance of 50 at angle pi/2, so dx is 50
        // and dz is about 0.
        case 5: {   // a spot in a disc on the ground
            const int32_t r1 = GetRandomUpTo(100);
            const int32_t r2 = GetRandomUpTo(100);
            const float share = vmath::Div(r1, 100);
            const float d = vmath::Mul(share, r.spread);
            const float turn = vmath::Div(r2 - 50, 50);
            const float a = vmath::Mul(turn, vmath::kPi);
            const float dx = vmath::Mul(vmath::Sin(a), d);
            const float dz = vmath::Mul(vmath::Cos(a), d);
            e.x = vmath::Add(e.x, dx);
            e.z = vmath::Add(e.z, dz);
            break;
        }
        case 6: {   // a spot in a ball
            const int32_t r1 = GetRandomUpTo(100);
            const int32_t r2 = GetRandomUpTo(100);
            const int32_t r3 = GetRandomUpTo(100);
            const float share = vmath::Div(r1, 100);
            const float d = vmath::Mul(share, r.spread);
            const float turn = vmath::Div(r2 - 50, 50);
            const float a = vmath::Mul(turn, vmath::kPi);
            const float tilt = vmath::Div(r3 - 50, 50);
            // The tilt b runs from -pi/2 to pi/2. At r3 50, b is 0, so the spot sits d straight
            // above the record's point.
            const float b = vmath::Mul(tilt, vmath::kHalfPi);
            const float dy = vmath::Mul(vmath::Cos(b), d);
            const float sx = vmath::Mul(vmath::Sin(a), vmath::Sin(b));
            const float dx = vmath::Mul(sx, d);
            const float sz = vmath::Mul(vmath::Cos(a), vmath::Sin(b));
            const float dz = vmath::Mul(sz, d);
            e.y = vmath::Add(e.y, dy);
            e.x = vmath::Add(e.x, dx);
            e.z = vmath::Add(e.z, dz);
            break;
        }
        case 10: e.yaw = vmath::Add(e.yaw, Jitter(r.spread)); break;
        case 11: e.scale = vmath::Add(r.scale, Jitter(r.spread)); break;
        default: break;
        }
        e.inUse = 1;
        AddToDrawList(e);
    }
}

bool BackManager::ScrollObjects() {
    // The callback's true marks a piece whose far end has passed kRowBehind.
    rowPool.Pass([&](BackBase& piece) {
        piece.z = vmath::Sub(piece.z, scrollSpeed);
        const float end = vmath::Add(piece.z, piece.length);
        return end < kRowBehind;
    });
    return true;
}

// ---- the draw list ------------------------------------------------------------------------

bool BackManager::CreateDrawList() {
    // Entries stay where they were allocated; sorting permutes only the order array of pointers.
    // Every slot starts free and points back to this manager.
    if (drawList.created) return false;
    const int32_t n = BackDrawList::kCapacity;
    drawList.entries.reset(new (std::nothrow) BackDrawEntry[n]);
    drawList.order.reset(new (std::nothrow) BackDrawEntry*[n]);
    if (!drawList.entries || !drawList.order) {
        drawList.entries.reset();
        drawList.order.reset();
        return false;
    }
    for (int32_t i = 0; i < n; ++i) {
        drawList.entries[i] = BackDrawEntry{};
        drawList.entries[i].manager = this;
        drawList.order[i] = &drawList.entries[i];
    }
    drawList.capacity = n;
    drawList.created = 1;
    return true;
}

bool BackManager::FreeDrawList() {
    if (!drawList.created) return false;
    drawList.entries.reset();
    drawList.order.reset();
    drawList.capacity = 0;
    drawList.created = 0;
    return true;
}

namespace {

// How far an entry stands from the camera on the ground; a free entry stands at 0.
float DepthOf(const BackDrawEntry& e) {
    if (!e.inUse) return 0.0f;
    return GroundDistance(e.x, e.z, e.manager ? e.manager->cameraX : 0.0f);
}

// The depth order of two distances: whole units only, entries less than one unit
// apart compare equal.
int32_t DepthApart(float a, float b) {
    // Example: 12.9 against 10.0 gives 2 x 1000 = 2000, while 10.7 against 10.2 truncates to 0 and
    // compares equal. The product is formed in 64 bits and clamped to the int32 range.
    const float apart = vmath::Sub(a, b);
    const int64_t scaled = static_cast<int64_t>(vmath::TruncToInt(apart)) * 1000;
    if (scaled > INT32_MAX) return INT32_MAX;
    if (scaled < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(scaled);
}

}  // namespace

int32_t BackManager::CompareDepth(const BackDrawEntry& a, const BackDrawEntry& b) {
    return DepthApart(DepthOf(a), DepthOf(b));
}

// Copies the new entry into the first free slot in order and moves it toward the front while its
// neighbour there stands farther away. It returns false when no list exists or every slot is in
// use.
bool BackManager::AddToDrawList(const BackDrawEntry& entry) {
    if (!drawList.created) return false;
    BackDrawEntry** order = drawList.order.get();
    int32_t k = 0;
    while (k < drawList.capacity && order[k]->inUse) ++k;
    if (k == drawList.capacity) return false;
    *order[k] = entry;
    for (int32_t j = k; j >= 1; --j)
        if (CompareDepth(*order[j - 1], *order[j]) > 0) std::swap(order[j - 1], order[j]);
    return true;
}

void BackManager::RemoveFromDrawList(int32_t position) {
    if (!drawList.created || position < 0 || position >= drawList.capacity) return;
    BackDrawEntry** order = drawList.order.get();
    *order[position] = BackDrawEntry{};
    order[position]->manager = this;
    for (int32_t j = position; j < drawList.capacity - 1; ++j) {
        if (CompareDepth(*order[j], *order[j + 1]) <= 0) continue;
        if (!order[j + 1]->inUse) break;
        std::swap(order[j], order[j + 1]);
    }
}

bool BackManager::ScrollEntry(BackDrawEntry& e, float scroll) {
    e.z = vmath::Sub(e.z, scroll);
    e.manager = this;
    // Kinds 2 and 12 take the camera's current yaw on every frame.
    if (e.kind == 2 || e.kind == 12) e.yaw = yaw;
    return !(e.z < kObjectBehind);
}

void BackManager::SortDrawList() {
    BackDrawEntry** order = drawList.order.get();
    const int32_t n = drawList.capacity;
    if (n > BackDrawList::kCapacity) return;   // never: the list is made with kCapacity entries
    // The same insertion sort by CompareDepth, with each entry's distance worked
    // out once rather than at every comparison: nothing moves while it sorts, so
    // every comparison and the order it leaves are the same. Equal distances
    // (free entries, at 0) never move past each other: their difference is 0, or
    // for two infinite ones not a number, and neither is above 0.
    float depth[BackDrawList::kCapacity];
    // Example: depths 30, 0 and 12 sort to 0, 12 and 30. Free entries at 0 gather at the front,
    // ahead of every live entry.
    for (int32_t i = 0; i < n; ++i) depth[i] = DepthOf(*order[i]);
    for (int32_t i = 1; i < n; ++i) {
        BackDrawEntry* moving = order[i];
        const float d = depth[i];
        int32_t j = i;
        for (; j > 0 && depth[j - 1] != d && DepthApart(depth[j - 1], d) > 0; --j) {
            order[j] = order[j - 1];
            depth[j] = depth[j - 1];
        }
        order[j] = moving;
        depth[j] = d;
    }
}

bool BackManager::UpdateDrawList() {
    if (drawList.created) {
        BackDrawEntry** order = drawList.order.get();
        for (int32_t k = 0; k < drawList.capacity; ++k) {
            BackDrawEntry& e = *order[k];
            // Removal clears the entry during the pass; the sort that follows settles the order
            // again, since camera x and z have changed every distance.
            if (e.inUse && !ScrollEntry(e, scrollSpeed)) RemoveFromDrawList(k);
        }
        SortDrawList();
    }
    return true;
}

// ---- camera and drawing -------------------------------------------------------------------

namespace {

// Where the camera looks: farClip ahead along its yaw and pitch; up turned by roll.
void LookTarget(const BackManager& b, float fromX, float fromY, Vec3& target, Vec3& up) {
    // With yaw 0 and pitch 0 the target is straight ahead at z = farClip. The target's z is not
    // offset, because the camera always sits at z 0. A roll of 0 gives an up of (0, 1, 0).
    const double cosPitch = vmath::Cos(b.pitch);
    const float across = vmath::Mul(vmath::Sin(b.yaw), cosPitch);
    const float ahead = vmath::Mul(vmath::Cos(b.yaw), cosPitch);
    const float dx = vmath::Mul(across, b.farClip);
    const float dy = vmath::Mul(vmath::Sin(b.pitch), b.farClip);
    target = Vec3{vmath::Add(fromX, dx), vmath::Add(fromY, dy), vmath::Mul(ahead, b.farClip)};
    up = Vec3{vmath::F(vmath::Sin(b.roll)), vmath::F(vmath::Cos(b.roll)), 0.0f};
}

}  // namespace

// Full first-time setup using the current values, with the camera at the origin. It also switches
// fog on or off and turns backface culling off, which SetupCamera leaves as they are.
void BackManager::SetCamera() const {
    Kit& k = kit();
    Vec3 target, up;
    LookTarget(*this, 0, 0, target, up);
    k.SetProjectionCenter(220, 280);
    k.SetCameraLookAt(Vec3{0, 0, 0}, target, up);
    k.SetPerspectiveFov(1.0472f);
    k.EnableFog(fogOn);
    k.SetFogRgb(vmath::TruncToInt(fogRed), vmath::TruncToInt(fogGreen), vmath::TruncToInt(fogBlue));
    k.SetFogRange(fogStart, fogEnd);
    k.SetCameraClipPlanes(nearClip, farClip);
    k.EnableBackfaceCulling(0);
}

// The per-frame camera follows cameraX and cameraY, and the offsets shift the projection centre by
// the given amounts.
void BackManager::SetupCamera(float offsetX, float offsetY) const {
    Kit& k = kit();
    Vec3 target, up;
    LookTarget(*this, cameraX, cameraY, target, up);
    k.SetCameraLookAt(Vec3{cameraX, cameraY, 0}, target, up);
    k.SetFogRgb(vmath::TruncToInt(fogRed), vmath::TruncToInt(fogGreen), vmath::TruncToInt(fogBlue));
    k.SetFogRange(fogStart, fogEnd);
    k.SetCameraClipPlanes(nearClip, farClip);
    k.SetProjectionCenter(vmath::Add(220, offsetX), vmath::Add(280, offsetY));
}

void BackManager::Draw() const {
    Kit& k = kit();
    DrawFogOverlay();
    // The alpha test and 3D depth test are on only while the models draw; both are put back at the
    // end.
    k.SetAlphaTestRule(AlphaTest::Greater, 128);
    k.EnableDepthTest3D(depthTest);
    // The ground's pieces, then the scenery: each sent grouped by model part.
    k.BeginModelGroup();
    DrawModels();
    k.EndModelGroup();
    k.BeginModelGroup();
    DrawLayer();
    k.EndModelGroup();
    k.SetAlphaTestRule(AlphaTest::Default, 0);
    k.EnableDepthTest3D(0);
}

void BackManager::DrawFogOverlay() const {
    Kit& k = kit();
    if (dome && dome->built) dome->Draw();
    // The backdrop over the dome; at strength 0 (overlay 255) it would change no
    // pixel, and a software rasteriser need not fill the field for nothing.
    const int32_t strength = vmath::TruncToInt(vmath::Sub(255, overlayAlpha));
    if (strength <= 0) return;
    k.SetBlendMode(kBlendAlpha, strength);
    const uint32_t colour = fogOn ? MakeDisplayColor(vmath::TruncToInt(fogRed), vmath::TruncToInt(fogGreen),
                                                     vmath::TruncToInt(fogBlue))
                                  : MakeDisplayColor(0, 0, 0);
    k.DrawRectangle(-10, -10, 430, 550, colour, 1);
    k.SetBlendMode(kBlendNone, 255);
}

void BackManager::DrawModels() const {
    Kit& k = kit();
    rowPool.ForEach([&](const BackBase& piece) {
        if (piece.model == 0 || piece.model == -1) return;
        k.SetModelScale(piece.model, piece.scale, piece.scale, piece.scale);
        const float alongX = vmath::Mul(piece.slopeX, piece.z);
        const float alongY = vmath::Mul(piece.slopeY, piece.z);
        // Positions snap to whole units. Example: slopeY 0.1, z 1000 and offsetY -50 give y 50, so
        // the ground rises with distance.
        const int32_t x = vmath::TruncToInt(vmath::Add(alongX, piece.offsetX));
        const int32_t y = vmath::TruncToInt(vmath::Add(alongY, piece.offsetY));
        k.SetModelPosition(piece.model, static_cast<float>(x), static_cast<float>(y), piece.z);
        k.DrawModel(piece.model);
    });
}

void BackManager::DrawLayer() const {
    if (!drawList.created) return;
    Kit& k = kit();
    const float fadeFrom = vmath::Sub(farClip, kFadeDistance);
    // Walks the list nearest first. Example: with farClip 4000, d 3400 lies in the last 1200
    // units, so opacity is 600 / 1200 = 0.5; anything beyond farClip is skipped.
    for (int32_t i = 0; i < drawList.capacity; ++i) {
        const BackDrawEntry& e = *drawList.order[i];
        if (!e.inUse || e.model == 0) continue;
        const float d = GroundDistance(e.x, e.z, cameraX);
        if (d > farClip) continue;
        const float opacity = d <= fadeFrom ? 1.0f : vmath::Div(vmath::Sub(farClip, d), kFadeDistance);
        k.SetModelOpacity(e.model, opacity);
        k.SetModelScale(e.model, e.scale, e.scale, e.scale);
        k.SetModelPosition(e.model, e.x, e.y, e.z);
        k.SetModelRotation(e.model, e.pitch, e.yaw, e.roll);
        k.DrawModel(e.model);
    }
}

// The 3D background: ground pieces laid end to end along z, scenery placed on
// them from the stage's object map, the distant dome, fog, and a camera run by a
// frame-timed command script. Its simulation runs with the play step (placing
// scenery draws from the game's random numbers); its drawing only reads it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "framework/task_list.h"
#include "stage/background/dome_mesh.h"

class StageField;
class BackManager;

// One command of a camera script ("dat\camera.dat", 16 bytes a record).
struct CameraCommand {
    static constexpr int32_t kRecordBytes = 16;
    int32_t command = -1;
    float value = 0;          // angles in degrees
    uint8_t toTarget = 1;     // 1: value is reached at the end of the block; 0: value is added over it
    int32_t frames = 0;       // length of the block this command opens (0 joins the open one)
};

// One scenery record of an object map ("dat\objmap.dat", 28 bytes a record).
struct ObjMapRecord {
    static constexpr int32_t kRecordBytes = 28;
    uint16_t section = 0;     // 1..6, or section + 100 for an extra object
    int32_t model = 0;        // ObjectModel number; 0 none
    float x = 0, y = 0, z = 0;   // z from the start of the piece
    float scale = 1.0f;
    float spread = 0;         // randomness of the model's placement pattern
};

// One field piece: a copy of the section's ground model.
class BackBase : public Task {
public:
    BackBase(int32_t model, float z, float length, float scale, float offsetX, float offsetY, float slopeX,
             float slopeY);

    int32_t model;
    float z;
    float length;
    float scale;
    float offsetX, offsetY;
    float slopeX, slopeY;
};

// One scenery object of the draw list.
struct BackDrawEntry {
    const BackManager* manager = nullptr;
    int32_t model = 0;        // model handle
    int32_t kind = 0;         // 1 model; 2 and 12 billboard (turned to the camera's yaw)
    float x = 0, y = 0, z = 0;
    float scale = 1.0f;
    float yaw = 0, pitch = 0, roll = 0;
    uint8_t inUse = 0;
};

// The scenery objects: fixed entries and the order they are drawn in, nearest
// first (free entries ahead of them).
struct BackDrawList {
    static constexpr int32_t kCapacity = 400;
    uint8_t created = 0;
    int32_t capacity = 0;
    std::unique_ptr<BackDrawEntry[]> entries;
    std::unique_ptr<BackDrawEntry*[]> order;
};

class BackManager {
public:
    // A loaded record array; the cursor is the next record to read (-1: finished).
    template <class T>
    struct RecordArray {
        std::unique_ptr<T[]> items;
        int32_t count = 0;
        int32_t cursor = -1;
        // No record left at the cursor (the test is unsigned, so -1 is past the end).
        bool AtEnd() const { return !items || count <= 0 || static_cast<uint32_t>(cursor) >= static_cast<uint32_t>(count); }
        void Free() {
            items.reset();
            count = 0;
            cursor = -1;
        }
    };

    static constexpr int32_t kRowPoolCapacity = 20;
    // Block states held in blockFrames.
    static constexpr int32_t kHolding = -998;
    static constexpr int32_t kStopped = -999;
    // The per-frame steps of a camera block, in this order.
    enum Step { kScrollSpeed, kCameraX, kCameraY, kFogStart, kFogEnd, kFogRed, kFogGreen, kFogBlue,
                kYaw, kPitch, kRoll, kOverlayAlpha, kStepCount };

    BackManager() = default;
    BackManager(const BackManager&) = delete;
    BackManager& operator=(const BackManager&) = delete;

    // Back to a new manager's defaults, freeing whatever it held.
    void Init(StageField* stage);

    // Loads the camera script and scenery of a stage (first: also the row pool,
    // the camera set-up and the data) and lays the first pieces. False when the
    // data cannot be read or the section has no ground.
    bool LoadStage(int32_t stage, bool first = true);
    bool LoadCamera(int32_t stage);
    bool LoadObjMap(int32_t stage);
    bool LoadEffect(uint16_t section);

    // One play frame: the camera script, then the pieces, then the scenery. Each
    // returns true.
    bool Update();
    bool ScrollObjects();
    bool UpdateDrawList();
    // The dome's grey follows the overlay (read only by a later build).
    void RefreshDomeLevel();

    void RunCameraCommands();
    void NextCameraBlock();
    // When the camera script changes section within a few seconds, the new
    // section's distant view starts coming back from its file.
    void PrepareNextDome() const;
    void FillRows();
    void PlaceRow();

    // The draw list.
    bool CreateDrawList();
    bool FreeDrawList();
    bool AddToDrawList(const BackDrawEntry& entry);
    void RemoveFromDrawList(int32_t position);
    bool ScrollEntry(BackDrawEntry& entry, float scroll);
    static int32_t CompareDepth(const BackDrawEntry& a, const BackDrawEntry& b);
    // Sorts the draw order by CompareDepth, keeping equal entries in their order.
    void SortDrawList();

    // The next row of ground also places the section's extra scenery.
    void TriggerExtraObjects() { extraObjects = 1; }

    void FreeCamera();
    bool ReleaseStage();
    void Release();

    // Camera and projection for the first load, and for every drawn frame.
    void SetCamera() const;
    void SetupCamera(float offsetX, float offsetY) const;
    // The whole background into the current target: the dome and backdrop, then
    // the pieces and the scenery under the alpha test and the depth test the
    // background asks for.
    void Draw() const;
    void DrawFogOverlay() const;
    void DrawModels() const;
    void DrawLayer() const;

    StageField* owner = nullptr;
    RecordArray<CameraCommand> camera;
    Pool<BackBase> rowPool;
    uint16_t section = 1;
    std::unique_ptr<DomeMesh> dome;
    float scrollSpeed = 0;
    float cameraX = 0, cameraY = 0;
    float rowCursor = 0;
    float rowLength = 0;
    float rowOffsetX = 0, rowOffsetY = 0, rowSlopeX = 0, rowSlopeY = 0;
    float rowScale = 0;
    uint8_t repeatRows = 1;
    int32_t rowModel = 0;
    float nearClip = 100, farClip = 4000;
    float fogStart = 500, fogEnd = 2500;
    float fogRed = 255, fogGreen = 255, fogBlue = 255;
    float overlayAlpha = 255;
    uint8_t fogOn = 1;
    uint8_t depthTest = 1;
    float yaw = 0, pitch = 0, roll = 0;
    int32_t blockFrames = 0;
    float steps[kStepCount] = {};
    uint8_t extraObjects = 0;
    RecordArray<ObjMapRecord> objMap;
    BackDrawList drawList;

private:
    // The field a step column or an initial-block command sets (null: none).
    float* FieldOf(int32_t command);
    // Which step column a command fills (-1: none).
    static int32_t StepOf(int32_t command);
    // Places the scenery of the piece starting at start + length.
    void PlaceObjects();
};

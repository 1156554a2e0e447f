// 3D model files: the Metasequoia text .mqo and DirectX text .x subsets the
// content builder writes, read through the kit's file access into one plain
// mesh in the game's left-handed world (front faces clockwise on screen).
// Drawing them is the renderer's business.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/kit.h"

struct ModelVertex {
    float px, py, pz;   // position
    float nx, ny, nz;   // unit normal
    float u, v;         // texture coordinates, v down
};

struct ModelMaterial {
    std::string name;
    ColorF diffuse{1, 1, 1, 1};    // .mqo: col x dif (alpha = col's); .x: the face colour
    ColorF ambient{1, 1, 1, 1};
    ColorF emissive{0, 0, 0, 1};
    ColorF specular{0, 0, 0, 1};
    float power = 0;
    std::string textureName;   // as the file writes it ("" = untextured)
    std::string texturePath;   // game path: the model's folder + textureName ("" = none)
};

// Triangles of one material: indices into ModelMesh::vertices, three a triangle.
struct ModelGroup {
    int material = 0;   // index into ModelMesh::materials
    std::vector<uint32_t> indices;
};

struct ModelMesh {
    std::vector<ModelVertex> vertices;
    std::vector<ModelMaterial> materials;   // never empty after a successful load
    std::vector<ModelGroup> groups;         // one per material that has triangles
    size_t TriangleCount() const;
};

// Parsers of the file bytes. modelPath is the file's own game path, used only
// to resolve texture names. False (with a reason in *error) for a damaged or
// unsupported file; they never read outside the bytes given.
bool ParseMqo(const uint8_t* data, size_t size, const char* modelPath, ModelMesh& out,
              std::string* error);
bool ParseXFile(const uint8_t* data, size_t size, const char* modelPath, ModelMesh& out,
                std::string* error);

// Reads a model through ReadWholeKitFile and parses it by its signature
// ("Metasequoia Document" or "xof "). False with a reason for a missing,
// damaged or unsupported file.
bool LoadModelMesh(const char* path, ModelMesh& out, std::string* error);
// The parsing alone, of a file's bytes read beforehand: it reads no file, so
// it may run on any thread.
bool ParseModelMesh(const uint8_t* data, size_t size, const char* path, ModelMesh& out, std::string* error);

// The folder part of a game path, with its separator ("model\a.mqo" ->
// "model\"), for resolving names relative to a file.
std::string GamePathFolder(const char* path);

// The 3D background's models: ground pieces and scenery, built as simple
// textured meshes from the parameters in content/models/models.txt and written
// as Metasequoia (.mqo) or DirectX (.x) text.
//
// Meshes are built in the game's world axes (x right, y up, z away from the
// camera), triangles listed clockwise as seen from their front. The .mqo writer
// turns them into the modeller's right-handed axes (z negated, corners
// reversed), which the game's loader turns back; .x is written as is.
#pragma once

#include <string>
#include <vector>

#include "content_source.h"

namespace content {

struct MeshCorner {
    double x, y, z, u, v;
};

struct MeshMaterial {
    std::string name;
    double r = 1, g = 1, b = 1, a = 1;
    double diffuse = 0.8, ambient = 0.6, emissive = 0.2, specular = 0, power = 5;
    std::string texture;   // file name in the model's own folder
};

struct Mesh {
    std::vector<MeshMaterial> materials;
    struct Tri {
        MeshCorner c[3];
        int material = 0;
    };
    std::vector<Tri> tris;

    void Triangle(const MeshCorner& a, const MeshCorner& b, const MeshCorner& c, int material);
    // A quad a-b-c-d, clockwise from its front.
    void Quad(const MeshCorner& a, const MeshCorner& b, const MeshCorner& c, const MeshCorner& d,
              int material);
    void Bounds(double lo[3], double hi[3]) const;
};

std::string WriteMqo(const Mesh& m);
std::string WriteX(const Mesh& m);

struct ModelSpec {
    std::string path;   // game path, "model_base\field_main.mqo"
    int line = 0;
    Mesh mesh;
    int triangleBudget = 0;
};

// Reads content/models/models.txt and builds every model; errors name the line.
std::vector<ModelSpec> BuildModels(const std::vector<SourceLine>& src);

}  // namespace content

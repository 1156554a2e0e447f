// What a parsed model must hold, shared by the .mqo and .x fuzz targets: at least
// one material, groups whose material and every index exist, whole triangles, and
// texture paths only for named textures.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_require.h"
#include "platform/codecs/model.h"

namespace fuzzmodel {

using Parser = bool (*)(const uint8_t*, size_t, const char*, ModelMesh&, std::string*);

// Parses the input as a model at modelPath and checks what came out.
inline int Run(Parser parse, const char* modelPath, const uint8_t* data, size_t size) {
    using fuzzcheck::Require;
    ModelMesh mesh;
    std::string why;
    const bool parsed = parse(data, size, modelPath, mesh, &why);
    if (!parsed) {
        Require(!why.empty(), "a refused model gives no reason");
        return 0;
    }
    Require(!mesh.materials.empty(), "a model without materials");
    for (const ModelMaterial& m : mesh.materials)
        Require(m.texturePath.empty() || !m.textureName.empty(), "a texture path without a name");
    for (const ModelGroup& g : mesh.groups) {
        Require(g.material >= 0 && static_cast<size_t>(g.material) < mesh.materials.size(), "a group's material is missing");
        Require(g.indices.size() % 3 == 0, "a triangle cut short");
        for (uint32_t i : g.indices) Require(i < mesh.vertices.size(), "an index past the vertices");
    }
    return 0;
}

}  // namespace fuzzmodel

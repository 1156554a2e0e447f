// What a parsed model must hold, shared by the .mqo and .x fuzz targets: at least
// one material, groups whose material and every index exist, whole triangles, and
// texture paths only for named textures.
#pragma once

#include <cstdio>
#include <cstdlib>

#include "platform/codecs/model.h"

namespace fuzzmodel {

inline void Require(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "velmora fuzz: %s\n", what);
    std::abort();
}

inline void CheckParsed(bool parsed, const ModelMesh& mesh, const std::string& why) {
    if (!parsed) {
        Require(!why.empty(), "a refused model gives no reason");
        return;
    }
    Require(!mesh.materials.empty(), "a model without materials");
    for (const ModelMaterial& m : mesh.materials)
        Require(m.texturePath.empty() || !m.textureName.empty(), "a texture path without a name");
    for (const ModelGroup& g : mesh.groups) {
        Require(g.material >= 0 && static_cast<size_t>(g.material) < mesh.materials.size(), "a group's material is missing");
        Require(g.indices.size() % 3 == 0, "a triangle cut short");
        for (uint32_t i : g.indices) Require(i < mesh.vertices.size(), "an index past the vertices");
    }
}

}  // namespace fuzzmodel

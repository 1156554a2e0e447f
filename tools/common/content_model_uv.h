// Where the 3D background's models take their texture from: the regions of each
// 256 x 256 model texture (u, v from 0 to 1, v = 0 at the picture's top) that
// the content builder maps onto the meshes. Whoever paints the textures paints
// these regions; the ground textures tile.
#pragma once

namespace model_uv {

struct Region {
    double u0, v0, u1, v1;
};

// model_object\field_tree.png: leaves above, bark below.
constexpr Region kTreeFoliage{0.0, 0.0, 1.0, 0.75};
constexpr Region kTreeBark{0.0, 0.75, 1.0, 1.0};

// model_object\forest_stall.png: planks, roof shingles, the lantern's paper and
// the cloth hung over the counter.
constexpr Region kStallWood{0.0, 0.0, 1.0, 0.5};
constexpr Region kStallRoof{0.0, 0.5, 1.0, 0.75};
constexpr Region kStallLantern{0.0, 0.75, 0.5, 1.0};
constexpr Region kStallCloth{0.5, 0.75, 1.0, 1.0};

// model_object\field_tree_billboard.png and model_object\field_rice.png: the
// whole picture on each quad, its bottom edge on the ground; cut-out alpha.
constexpr Region kWhole{0.0, 0.0, 1.0, 1.0};

// The ground textures repeat. A ground tile spans `tileX` units of the model
// across (x = 0, the flight path, runs down the tile's centre column) and
// `tileZ` units along; the piece's length holds a whole number of tiles, so
// pieces meet without a seam.
struct GroundTiling {
    double tileX, tileZ;
};
constexpr GroundTiling kFieldMain{400, 300};    // model_base\field_main.png: paddies, a path down the middle
constexpr GroundTiling kField2All{500, 375};    // model_base\field2_all.png: dusk meadow
constexpr GroundTiling kField2_2{500, 460};     // model_base\field2_2.png: forest floor

}  // namespace model_uv

// Where an image has pixels worth drawing, as two small meshes made at asset build time and stored
// beside the PNG (NAME.mesh for NAME.png): the opaque interior, whose every sample is fully opaque
// even with linear filtering, so the renderer may draw it without blending (and front to back
// against a depth buffer); and the translucent rim around it. Together they cover the image's hull:
// every point whose filtered sample is not fully transparent. Points outside the hull draw nothing
// under the usual blends, so they are not drawn at all.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"

namespace eng {

struct ImageMesh {
    int width = 0, height = 0;  // of the image the mesh was made for
    uint32_t alphaHash = 0;     // imageAlphaHash of that image: a mesh never outlives a changed picture
    // Texel coordinates: x from the left edge, y from the top edge, 0..width and 0..height.
    std::vector<Vec2> vertices;
    std::vector<uint16_t> opaque;  // triangles (three indices each) of the opaque interior
    std::vector<uint16_t> rim;     // triangles of the rest of the hull
    // Shares of the image's rectangle (set by buildImageMesh and parseImageMesh).
    float opaqueShare = 0, hullShare = 0;
};

// The meshes of a W x H image from its RGBA rows (top row first; only alpha is read). A sample at
// (x, y) blends the texels whose centres lie within one texel of it, so the interior keeps one texel
// away from any pixel below alpha 255 and the hull reaches one texel past any pixel above alpha 0.
ImageMesh buildImageMesh(int width, int height, const uint8_t* rgba);

// FNV-1a of the image's alpha bytes.
uint32_t imageAlphaHash(int width, int height, const uint8_t* rgba);

// The text form of a mesh file:
//   image-mesh 2 W H ALPHA-HASH V O R   (V vertices, O opaque and R rim triangles follow)
//   v X Y          (a vertex, in texel coordinates; V lines)
//   o A B C        (an opaque triangle, by vertex number from 0; O lines)
//   r A B C        (a rim triangle; R lines)
//   end
// The counts and the end line make a file cut short, even on a line boundary, one the reader refuses.
std::string formatImageMesh(const ImageMesh& mesh);
// False with `reason` set when the text is not a whole mesh file (another version, fewer or more
// entries than its first line says, no end line, anything after it) or names a vertex it does not
// have or one outside the image.
bool parseImageMesh(const std::string& text, ImageMesh& out, std::string& reason);
// Only the first line: the size of the picture the mesh was made for (width, height, alphaHash).
bool parseImageMeshHeader(const std::string& text, ImageMesh& out);

// True when every texel of the picture that is not fully transparent has its centre inside a
// triangle of the mesh: a mesh that leaves out part of its picture would leave it undrawn. False
// with `reason` naming the first texel left out. The picture is the mesh's size, RGBA rows.
bool meshCoversPicture(const ImageMesh& mesh, const uint8_t* rgba, std::string& reason);

// A mesh file is a few kilobytes; this is far above any the mesher writes (65535 vertices).
constexpr size_t kMeshByteLimit = size_t{8} << 20;

// Area of a list of triangles in square texels (tools, tests).
double meshArea(const ImageMesh& mesh, const std::vector<uint16_t>& triangles);

}  // namespace eng

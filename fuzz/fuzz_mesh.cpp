// The image-mesh reader (the mesh beside each picture): any bytes are refused with a reason or give a
// mesh whose every index names one of its vertices, every vertex lies inside its picture, and whose
// text form reads back as the same mesh.
#include <cstdint>
#include <string>

#include "engine/render/ImageMesh.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    eng::ImageMesh mesh;
    std::string reason;
    if (!eng::parseImageMesh(text, mesh, reason)) {
        if (reason.empty()) __builtin_trap();
        return 0;
    }
    for (const auto* list : {&mesh.opaque, &mesh.rim}) {
        if (list->size() % 3 != 0) __builtin_trap();
        for (uint16_t i : *list)
            if (i >= mesh.vertices.size()) __builtin_trap();
    }
    for (const eng::Vec2& v : mesh.vertices) {
        if (!(v.x >= 0 && v.x <= static_cast<float>(mesh.width) && v.y >= 0 && v.y <= static_cast<float>(mesh.height)))
            __builtin_trap();
    }
    eng::ImageMesh back;
    if (!eng::parseImageMesh(eng::formatImageMesh(mesh), back, reason)) __builtin_trap();
    if (back.width != mesh.width || back.height != mesh.height || back.alphaHash != mesh.alphaHash ||
        back.opaque != mesh.opaque || back.rim != mesh.rim || back.vertices.size() != mesh.vertices.size())
        __builtin_trap();
    return 0;
}

/*
 * Maps blend factors to GL enum values and back by searching one shared table, so the two
 * directions and the known-value check cannot disagree.
 */
#include "engine/render/BlendFunc.h"

namespace eng {

namespace {
struct FactorCode {
    BlendFactor factor;
    int gl;
};
// A factor without a row here would be written as 0x0001, the value of One.
constexpr FactorCode kFactors[] = {
    {BlendFactor::Zero, 0x0000},     {BlendFactor::One, 0x0001},
    {BlendFactor::SrcColor, 0x0300}, {BlendFactor::OneMinusSrcColor, 0x0301},
    {BlendFactor::SrcAlpha, 0x0302}, {BlendFactor::OneMinusSrcAlpha, 0x0303},
    {BlendFactor::DstAlpha, 0x0304}, {BlendFactor::OneMinusDstAlpha, 0x0305},
    {BlendFactor::DstColor, 0x0306}, {BlendFactor::OneMinusDstColor, 0x0307},
};
}  // namespace

int blendFactorToGL(BlendFactor f) {
    for (const auto& c : kFactors) {
        if (c.factor == f) return c.gl;
    }
    return 0x0001;
}

BlendFactor blendFactorFromGL(int gl) {
    for (const auto& c : kFactors) {
        if (c.gl == gl) return c.factor;
    }
    // 0x0001 gives the same answer through its row, so only isKnownGLBlendFactor tells it from an
    // unknown value.
    return BlendFactor::One;
}

bool isKnownGLBlendFactor(int gl) {
    for (const auto& c : kFactors) {
        if (c.gl == gl) return true;
    }
    return false;
}

}  // namespace eng

// Blend factors of a sprite. Textures are premultiplied, so the default is (one, one - src alpha).
#pragma once

namespace eng {

enum class BlendFactor {
    Zero,
    One,
    SrcAlpha,
    OneMinusSrcAlpha,
    DstAlpha,
    OneMinusDstAlpha,
    SrcColor,
    OneMinusSrcColor,
    DstColor,
    OneMinusDstColor
};

struct BlendFunc {
    BlendFactor src = BlendFactor::One;
    BlendFactor dst = BlendFactor::OneMinusSrcAlpha;

    static constexpr BlendFunc premultiplied() { return {BlendFactor::One, BlendFactor::OneMinusSrcAlpha}; }
    static constexpr BlendFunc straightAlpha() { return {BlendFactor::SrcAlpha, BlendFactor::OneMinusSrcAlpha}; }
    static constexpr BlendFunc additive() { return {BlendFactor::SrcAlpha, BlendFactor::One}; }
    // Multiplies what lies under the sprite by (1 - its alpha): erases.
    static constexpr BlendFunc erase() { return {BlendFactor::Zero, BlendFactor::OneMinusSrcAlpha}; }
    constexpr bool operator==(const BlendFunc&) const = default;
};

// GL enum value of a factor (0x0000 GL_ZERO ...), for plist files and the GL backend. An unknown
// GL value reads as One.
int blendFactorToGL(BlendFactor f);
BlendFactor blendFactorFromGL(int gl);
bool isKnownGLBlendFactor(int gl);

}  // namespace eng

// The floor of the sprite benchmark: the same N textured 32 x 32 quads (bench_sprites' picture and
// placements) drawn with the least any program can do: one static vertex buffer, one draw call a
// frame, premultiplied blending, into the same target. What is left of bench_sprites' time above
// this is the engine's own. Prints one line per N:
//   sprites=N ms_per_frame=X
// Usage: bench_floor [--window] [--sprites N] [--frames F]   (default N = 1000, 10000, 30000; F = 200)
#include <GLES2/gl2.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench/BenchTarget.h"

namespace {

const char* kVertex = R"(
attribute vec2 a_pos;
attribute vec2 a_uv;
varying vec2 v_uv;
void main() {
    v_uv = a_uv;
    gl_Position = vec4(a_pos.x / 384.0 - 1.0, a_pos.y / 512.0 - 1.0, 0.0, 1.0);
}
)";
const char* kFragment = R"(
precision mediump float;
uniform sampler2D u_tex;
varying vec2 v_uv;
void main() { gl_FragColor = texture2D(u_tex, v_uv); }
)";

GLuint shader(GLenum type, const char* src) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    return s;
}

double run(bench::Target& target, int count, int frames) {
    GLuint program = glCreateProgram();
    glAttachShader(program, shader(GL_VERTEX_SHADER, kVertex));
    glAttachShader(program, shader(GL_FRAGMENT_SHADER, kFragment));
    glBindAttribLocation(program, 0, "a_pos");
    glBindAttribLocation(program, 1, "a_uv");
    glLinkProgram(program);
    glUseProgram(program);

    const std::vector<uint8_t> ball = bench::ballPixels();
    GLuint tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, bench::kSize, bench::kSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, ball.data());

    // The sprites where bench_sprites starts them (its velocities and spins are drawn too, unused).
    // Two triangles a quad, unindexed: 16-bit indices would not reach 30,000 quads in one call.
    std::vector<float> flat;
    flat.reserve(static_cast<size_t>(count) * 24);
    const float h = bench::kSize / 2.0f;
    for (int i = 0; i < count; ++i) {
        const float x = bench::rnd() * bench::kWidth, y = bench::rnd() * bench::kHeight;
        for (int k = 0; k < 3; ++k) bench::rnd();
        const float c[4][4] = {{x - h, y - h, 0, 1}, {x + h, y - h, 1, 1}, {x + h, y + h, 1, 0}, {x - h, y + h, 0, 0}};
        for (int k : {0, 1, 2, 2, 3, 0}) flat.insert(flat.end(), c[k], c[k] + 4);
    }
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(flat.size() * sizeof(float)), flat.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 16, nullptr);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 16, reinterpret_cast<const void*>(8));
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glViewport(0, 0, bench::kWidth, bench::kHeight);

    auto frame = [&] {
        target.bind();
        glClearColor(0.2f, 0.3f, 0.4f, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glDrawArrays(GL_TRIANGLES, 0, count * 6);
        target.present();
    };
    for (int i = 0; i < 20; ++i) frame();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) frame();
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / frames;
    glDeleteBuffers(1, &buffer);
    glDeleteTextures(1, &tex);
    glDeleteProgram(program);
    return ms;
}

}  // namespace

int main(int argc, char** argv) {
    const bench::Args args = bench::parseArgs(argc, argv);
    const std::vector<int>& counts = args.counts;
    const int frames = args.frames;
    bench::Target target;
    if (!target.open(args.window, "bench_floor")) return 1;
    for (int n : counts) std::printf("sprites=%d ms_per_frame=%.3f\n", n, run(target, n, frames));
    return 0;
}

#pragma once
// A shader library: functions found by name, read from `.glsl` files (GLSL ES 3.10).
//
// File convention
// ---------------
// A file holds any number of functions. A line `// @vertex NAME`, `// @fragment NAME` or
// `// @kernel NAME` starts a function; the function runs to the next such line (or
// `// @common`). Text before the first function, and text after a `// @common` line, is
// shared: it is put in front of every later function of the same file (structs, helper
// functions, constants). Each function is a complete shader with its own `void main()`.
// Do not write `#version` or default precisions: the library adds `#version 310 es` and
// highp defaults for float, int, sampler2D and image2D. A name may be defined once in a
// library; a second definition is reported and left out.
//
// Coordinates are Metal's: vertex positions are normalised device coordinates with y up,
// the first row of a target is its top row, texture coordinate (0, 0) is the top-left
// texel, gl_FragCoord and gl_GlobalInvocationID count rows from the top. (The library
// adapts vertex functions to GL; write them as for Metal.)
//
// Binding indices (the index given to the encoders' set...AtIndex calls):
//  - vertex buffer / bytes i: the vertex attribute `layout(location = i) in` (float, vec2,
//    vec3 or vec4; tightly packed, one per vertex), or, when the vertex function has no
//    attribute at i, the uniform block `layout(std140, binding = i) uniform ...`;
//  - fragment buffer / bytes i: the fragment function's block `layout(std140, binding = i)
//    uniform ...` (vertex and fragment indices are separate, as in Metal; i < 16);
//  - fragment texture i: `layout(binding = i) uniform sampler2D ...`, sampled with the
//    sampler state set at index i, or linear filtering and clamp to edge;
//  - compute texture i: `layout(FORMAT, binding = i) uniform image2D ...` for load/store
//    (FORMAT rgba8 for BGRA8Unorm and RGBA8Unorm textures, r8, rgba16f, r32f), or
//    `layout(binding = i) uniform sampler2D ...` to read through a sampler; compute buffer /
//    bytes i: `layout(std140, binding = i) uniform ...` or `layout(std430, binding = i)
//    buffer ...`.
// Fragment output: `layout(location = 0) out vec4 ...` (premultiplied colour).
//
// Kernels do not declare `local_size`: the threadgroup size of each dispatch is put in
// front of the source (`gl_WorkGroupSize`). The grid is rounded up to whole threadgroups,
// so a kernel checks its position against its texture size (`imageSize`) itself; the
// requested grid size is also available as `uniform uvec3 tintora_threadsPerGrid`.

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace platform::gpu {

class Device;
class Function;

class Library {
public:
    // Parses and compiles `sources` (pairs of a name for messages and the file text).
    // Functions that fail are left out; their errors are joined in `error`.
    static std::shared_ptr<Library> create(const std::shared_ptr<Device>& device,
                                           const std::vector<std::pair<std::string, std::string>>& sources,
                                           std::string* error);

    // nullptr when the library has no function of that name.
    std::shared_ptr<Function> newFunction(const std::string& name) const;
    std::vector<std::string> functionNames() const;

private:
    Library() = default;
    std::map<std::string, std::shared_ptr<Function>> m_functions;
};

} // namespace platform::gpu

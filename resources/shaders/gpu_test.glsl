// Shaders of the GPU layer's own tests (names start with gpu_test).

// @vertex gpu_test_vertex
layout(location = 0) in vec2 position;
layout(location = 1) in vec2 texCoordIn;
out vec2 texCoord;
void main() {
    gl_Position = vec4(position, 0.0, 1.0);
    texCoord = texCoordIn;
}

// @vertex gpu_test_vertex_transform
layout(location = 0) in vec2 position;
layout(location = 1) in vec2 texCoordIn;
layout(std140, binding = 2) uniform Transform {
    mat4 transform;
};
out vec2 texCoord;
void main() {
    gl_Position = transform * vec4(position, 0.0, 1.0);
    texCoord = texCoordIn;
}

// @fragment gpu_test_copy
// The source at opacity `value` (bytes 0).
in vec2 texCoord;
layout(location = 0) out vec4 color;
layout(binding = 0) uniform sampler2D source;
layout(std140, binding = 0) uniform Value {
    float value;
};
void main() {
    color = texture(source, texCoord) * value;
}

// @fragment gpu_test_solid
// A solid colour from fragment bytes 2, to check that vertex and fragment index 2 differ.
layout(location = 0) out vec4 color;
layout(std140, binding = 2) uniform Solid {
    vec4 solid;
};
void main() {
    color = solid;
}

// @kernel gpu_test_invert
// out = (1 - r, 1 - g, 1 - b, a); threads outside the texture write nothing.
layout(rgba8, binding = 0) readonly uniform image2D inTexture;
layout(rgba8, binding = 1) writeonly uniform image2D outTexture;
void main() {
    ivec2 p = ivec2(gl_GlobalInvocationID.xy);
    ivec2 size = imageSize(outTexture);
    if (p.x >= size.x || p.y >= size.y)
        return;
    vec4 c = imageLoad(inTexture, p);
    imageStore(outTexture, p, vec4(vec3(1.0) - c.rgb, c.a));
}

// @kernel gpu_test_fill
// Writes the colour of bytes 0 into the texture at index 0 where x < bytes 0's count.
layout(rgba8, binding = 0) writeonly uniform image2D target;
layout(std140, binding = 0) uniform Fill {
    vec4 fillColor;
};
void main() {
    ivec2 p = ivec2(gl_GlobalInvocationID.xy);
    if (any(greaterThanEqual(gl_GlobalInvocationID, tintora_threadsPerGrid)))
        return;
    imageStore(target, p, fillColor);
}

// @kernel gpu_test_sum
// Adds the values of a storage buffer into its first element.
layout(std430, binding = 1) buffer Values {
    uint values[];
};
void main() {
    if (gl_GlobalInvocationID.x == 0u) {
        uint total = 0u;
        for (int i = 1; i < values.length(); ++i)
            total += values[i];
        values[0] = total;
    }
}

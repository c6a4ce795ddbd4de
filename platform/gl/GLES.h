#pragma once
// The OpenGL ES 2 entry points for code that draws with a platform::gl::GLContext. Code
// outside platform/gl and platform/gpu includes this header, never the GL headers
// themselves. Contexts may be 3.x underneath; stick to ES 2 calls and `#version 100`
// shaders so the drawing code stays portable.

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#pragma once
// OpenGL ES 3.0 only, so the renderer also runs on WebGL2.
#include <GLES3/gl3.h>

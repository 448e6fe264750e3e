#pragma once
// GLSL ES 3.00 sources of every program the renderer uses (the same text compiles on a phone).

namespace engine::shaders {

extern const char* const FULLSCREEN_VS;  // one triangle over the target, from gl_VertexID
extern const char* const MESH_VS;
extern const char* const LIT_FS;
extern const char* const SHADOW_VS;
extern const char* const EMPTY_FS;
extern const char* const FLUID_SPRITE_VS;
extern const char* const FLUID_DEPTH_FS;
extern const char* const FLUID_THICKNESS_FS;
extern const char* const FLUID_SMOOTH_FS;
extern const char* const FLUID_DOWNSAMPLE_FS;
extern const char* const FLUID_NORMAL_FS;
extern const char* const FLUID_COMPOSITE_FS;
extern const char* const BILLBOARD_VS;
extern const char* const BILLBOARD_FS;
extern const char* const CANVAS_VS;
extern const char* const CANVAS_FS;
extern const char* const BRIGHT_FS;
extern const char* const BLUR_FS;
extern const char* const FINAL_FS;

}  // namespace engine::shaders

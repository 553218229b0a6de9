#pragma once

#include <string>

#include <epoxy/gl.h>
#include <glm/vec2.hpp>

namespace engine::shaders {

/// Where the mesh and sprite vertex shaders read their attributes; the instance's model
/// matrix takes four locations from `InstanceModel`, its normal matrix three from
/// `InstanceNormal`.
namespace location {
constexpr GLuint Position = 0, Normal = 1, Color = 2, Uv = 3;
constexpr GLuint InstanceModel = 4, InstanceNormal = 8;
constexpr GLuint ModelColumns = 4, NormalColumns = 3;
}  // namespace location

/// Columns and rows of the sky's grid over the screen: enough rows for a smooth gradient
/// from the horizon up, few enough that the vertices cost nothing.
constexpr glm::ivec2 SkyGrid{4, 24};
constexpr int VerticesPerCell = 6;

extern const char* const WorldFragment;
extern const char* const MeshVertex;
extern const char* const SpriteVertex;
extern const char* const SkyVertex;
extern const char* const SkyFragment;
extern const char* const UiVertex;
extern const char* const UiLayerFragment;
/// The interface's fragment shader: with the glyphs' part or only a texture's, with the
/// shapes' cut or without.
std::string UiFragment(bool glyphs, bool shapes);

}  // namespace engine::shaders

// Textures named by the materials of X models. Each file is loaded once per
// scene; an 8-bit image of the same name with the extension ".pcx" beside
// it gives the texture its alpha, for texture files that are palettised or
// 32-bit and of the same power-of-two size.
#pragma once

#include <string>
#include <string_view>

#include "platform/rm/texture.h"

namespace vexor {

// Bits per pixel of a BMP or PCX file as stored; for a PNG its palette's
// depth, 32 with an alpha channel and 24 without; 24 for a JPEG; 0 for
// anything else.
int image_file_bits(std::string_view path);

// The alpha image of a texture file: the same name with ".pcx".
std::string alpha_image_path(std::string_view texture_path);

// Writes the pixels of the 8-bit image at `alpha_path` into the alpha of
// every texel. False, changing nothing, unless the image exists and has the
// texture's width and height, both powers of two.
bool apply_alpha_image(rm::Texture& texture, std::string_view alpha_path);

// The texture of an existing file found on a model's search path, or null
// when `resolved` is empty or the file cannot be read.
rm::TexturePtr x_model_texture(std::string_view resolved);

}  // namespace vexor

// Textures of visual parts and X models, loaded once per file name while a
// scene lives: parts naming the same image share one texture. Emptied when a
// scene is built and when it is torn down.
#pragma once

#include <string>
#include <string_view>

#include "platform/rm/texture.h"

namespace vexor {

inline constexpr int kTextureCacheSlots = 4096;
// Loaded, relative to the working folder, when a part's image cannot be.
inline constexpr std::string_view kDefaultTexture = "images/default_.bmp";

void texture_cache_clear();
int texture_cache_size();

// The texture loaded under exactly this name, or null.
rm::TexturePtr texture_cache_find(std::string_view name);
// Remembers `texture` under `name`; false when every slot is taken.
bool texture_cache_store(std::string_view name, rm::TexturePtr texture);

// An image file as a texture, restored from its package form first in a
// stand-alone game; null when it cannot be read.
rm::TexturePtr load_texture_file(std::string_view path);

// A part's texture: the one already loaded under `name`, else the file
// `name` (or, when that cannot be read, the default texture), mipmapped
// and remembered. Null only when neither image can be read; with every
// slot taken the texture is still given, only not remembered.
rm::TexturePtr cached_texture(std::string_view name);

}  // namespace vexor

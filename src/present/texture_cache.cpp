/*
 * Keeps textures keyed by exact file name in one map. cached_texture combines a lookup, a load
 * (falling back to the default image) and a store. Lookups are case- and spelling-sensitive, so
 * two spellings of one file load twice.
 */
#include "present/texture_cache.h"

#include <map>

#include "core/engine_state.h"
#include "platform/fs/fs.h"
#include "platform/rm/image_file.h"
#include "world/asset_loaders.h"

namespace vexor {

namespace {

// One slot per file name, by exact spelling.
std::map<std::string, rm::TexturePtr, std::less<>>& slots() {
  // A function-local static, so the map is created on first use.
  static std::map<std::string, rm::TexturePtr, std::less<>> s;
  return s;
}

}  // namespace

void texture_cache_clear() { slots().clear(); }

int texture_cache_size() { return static_cast<int>(slots().size()); }

rm::TexturePtr texture_cache_find(std::string_view name) {
  auto found = slots().find(name);
  return found == slots().end() ? nullptr : found->second;
}

bool texture_cache_store(std::string_view name, rm::TexturePtr texture) {
  // The capacity check comes before the insert. A name already present keeps its old texture,
  // because emplace does not replace, yet the call still returns true.
  if (texture_cache_size() >= kTextureCacheSlots) return false;
  slots().emplace(std::string(name), std::move(texture));
  return true;
}

rm::TexturePtr load_texture_file(std::string_view path) {
  const std::string read = aspect_read_path(fs::resolve(path));
  rm::TexturePtr texture = rm::load_image_file(read).texture;
  // In a stand-alone game, the file actually read is removed once it has been loaded.
  if (engine().stand_alone) fs::remove_file(read);
  if (texture) texture->name = std::string(path);
  return texture;
}

rm::TexturePtr cached_texture(std::string_view name) {
  if (rm::TexturePtr known = texture_cache_find(name)) return known;
  rm::TexturePtr texture = load_texture_file(name);
  // The fallback is stored under the requested name, so later lookups of the missing file get the
  // default without retrying the read.
  if (!texture) texture = load_texture_file(working_path(kDefaultTexture));
  if (!texture) return nullptr;
  // Set on the shared texture itself, so every part using it sees mipmapping.
  texture->mipmap = true;
  texture_cache_store(name, texture);
  return texture;
}

}  // namespace vexor

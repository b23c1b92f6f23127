/*
 * Reads the Settings section of network.ini into NetworkSettings. Text values are cut to
 * kIniTextLimit bytes, integers go through text_number, and missing keys read as empty text or 0.
 */
#include "net/network_ini.h"

#include <algorithm>

#include "builtins/strings.h"
#include "platform/profile/profile.h"

namespace vexor::net {

NetworkSettings parse_network_ini(std::string_view text) {
  const profile::ProfileText ini(text);
  auto get_text = [&ini](std::string_view key) {
    std::string value = ini.get("Settings", key).value_or("");
    if (value.size() > kIniTextLimit) value.resize(kIniTextLimit);
    return value;
  };
  auto get_int = [&ini](std::string_view key) { return text_number(ini.get("Settings", key).value_or("")); };
  NetworkSettings s;
  s.connection = get_int("Connection");
  s.mode = get_int("Mode");
  // A timeout of -5 becomes 0, and 1000 becomes 300.
  s.timeout = std::clamp<int32_t>(get_int("Timeout"), 0, kMaxTimeout);
  s.ip_address = get_text("IPAddress");
  s.port = get_int("PortNumber");
  s.session_name = get_text("SessionName");
  s.player_name = get_text("PlayerName");
  return s;
}

}  // namespace vexor::net

// network.ini: how a machine connects without asking, from the keys of its
// [Settings] section. Integers are decimal, 0x-hexadecimal or 0-octal; a
// missing key reads as empty text or 0.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vexor::net {

inline constexpr char kNetworkIniName[] = "network.ini";
inline constexpr char kNetmodeIniName[] = "netmode.ini";
inline constexpr size_t kIniTextLimit = 255;
// Searches longer than five minutes are cut to five minutes: nobody waits
// longer for a host, and a larger number would search for years.
inline constexpr int32_t kMaxTimeout = 300;

struct NetworkSettings {
  int32_t connection = 0;  // 1: to the address below; other: search the local network
  int32_t mode = 0;        // 0: host a session; other: join one
  int32_t timeout = 0;     // one-second attempts to find the session, 0..kMaxTimeout
  std::string ip_address;
  int32_t port = 0;        // 0: the session's default port
  std::string session_name;
  std::string player_name;
};

NetworkSettings parse_network_ini(std::string_view text);

}  // namespace vexor::net

// Joining or creating a session before a networked project runs, and
// leaving it at the end. The start tries network.ini in the working folder,
// else the "Network connection" dialog; when neither connects the user is
// asked whether to play unconnected.
#pragma once

#include <string>

#include "net/network_ini.h"

namespace vexor::net {

// False when the user declined to go on without a connection (the engine
// then exits); true when connected or running unconnected.
bool network_start(const std::string& working_folder);
// Closes the session, if any.
void network_stop();

// Connects from the settings of network.ini; false after showing why not.
bool connect_from_settings(const NetworkSettings& settings);

// Names used when the settings give none.
std::string default_player_name();
std::string computer_name();

namespace net_text {
inline constexpr char kConnectionFailed[] = "Connection failed!";
inline constexpr char kHostNotFound[] = "Could not find host! Retry?";
inline constexpr char kLaunchAnyway[] = "Could not connect, launch anyway?";
inline constexpr char kHostFailed[] = "Could not host session!";
inline constexpr char kJoinFailed[] = "Could not join session!";
}  // namespace net_text

}  // namespace vexor::net

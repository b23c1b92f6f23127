// Several engine processes playing one project over real sessions on the
// loopback address, each headless in its own working folder: the host's
// element moves on every client, a client's shared global reaches the host,
// texts go to the others, a project with another key is noticed, and when
// the host process is killed a client takes over and drives the host's
// elements for the others. Hostile peers: a crowd of connections that never
// say hello, or say it without end, leaves the host's memory bounded and a
// player still joins; a peer claiming the host's machine number moves
// nothing.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "e2e/project_fixture.h"
#include "platform/fs/byte_order.h"
#include "platform/session/control_wire.h"
#include "support/enet_flood.h"
#include "support/enet_raw_peer.h"
#include "support/temp_folder.h"

namespace vexor {
namespace {

constexpr int kRed = 1, kPositionX = 3;
constexpr long long kMetre = 512000;
// Globals the control brain writes for the dump.
constexpr int kShared = 20, kMismatch = 24, kHost = 25, kNetworkMode = 26, kHeardLength = 23;
// Host flag and Red's x as they were at step 479, before the first client to
// finish leaves the session and hands it on once more.
constexpr int kRedXAt479 = 27;

// Camera: machine number from a held key (A: 1, B: 2); machine 1 owns the
// shared global 20; machine 2 says "hello" to everyone every 30 steps; the
// step count goes to global 28 for Red's brain.
// Red belongs to the host, which moves it to 6 m plus 6 m per own machine
// number: a client that became host takes it further.
std::string project(int red_sync_flags) {
  const std::string sync = std::to_string(red_sync_flags);
  return ";Network end-to-end test\r\n2\r\n"
         "Camera|./cameras/default_.03d|./sounds/null_.wav|-|0|6|-12|0|0|0|25|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|"
         "0|1|0|1|0|0|0|0/0/639/479/0/20&40/7|0/1|4096/2/50/0/0|0|0|0|0|0|0|0|0|0|0|0\r\n"
         "Red|./visuals/default_.v3d|./sounds/null_.wav|-|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|2|1|"
         "1|0|0|11|default|0/1|4096/2/50/0/0|0|0|1|1|1|0|0|" +
         sync +
         "|0|0|0\r\n"
         "|1|20(1)\r\n"
         "@0\r\n"
         "var steps\r\nvar poll\r\nvar beat\r\n"
         "steps=steps+1\r\n"
         "if steps=1\r\npoll=str_create(60)\r\nendif\r\n"
         "if keyboard(\"A\")<>0\r\nmachine_number_set(1)\r\nendif\r\n"
         "if keyboard(\"B\")<>0\r\nmachine_number_set(2)\r\nendif\r\n"
         "if machine_number()=1\r\nglobal_set(20,777)\r\nendif\r\n"
         "global_set(30,0)\r\n"
         "global_set(28,steps)\r\n"
         "if steps<480\r\nglobal_set(25,host())\r\nendif\r\n"
         "global_set(26,network_mode())\r\n"
         "if network_mismatch()<>0\r\nglobal_set(24,1)\r\nendif\r\n"
         "beat=beat+1\r\n"
         "if beat=30\r\nbeat=0\r\nif machine_number()=2\r\nstr_send(\"hello\",3)\r\nendif\r\nendif\r\n"
         "str_poll(poll,1)\r\n"
         "if str_len(poll)>0\r\nglobal_set(23,str_len(poll))\r\nendif\r\n"
         "@1\r\n"
         "var mark\r\n"
         "if global(28)<480\r\nglobal_set(27,position_x(element))\r\nendif\r\n"
         "mark=machine_number()*6mt\r\n"
         "mark=mark+6mt\r\n"
         "if host()<>0\r\n"
         "if position_x(element)<mark\r\nposition_x_add(element,0.1mt)\r\nendif\r\n"
         "endif\r\n";
}

uint16_t free_udp_port() {
  const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t n = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
  ::close(fd);
  return ntohs(a.sin_port);
}

// One machine: a working folder with the data kit, the project, netmode.ini
// and network.ini, started as its own process. Every start first looks for
// the session for Timeout seconds, the host's too, so the host looks once.
struct Machine {
  test::TempFolder dir;
  int pid = -1;

  Machine(const std::string& project_text, bool host, uint16_t port, const char* held_key) {
    EXPECT_EQ(test::run_vexor(dir.path(), {"init", "."}), 0);
    dir.write("projects/net/net.prj", project_text);
    dir.write("netmode.ini", "\r\n");
    dir.write("network.ini", std::string("[Settings]\r\nConnection=1\r\nIPAddress=127.0.0.1\r\nPortNumber=") +
                                 std::to_string(port) + "\r\nMode=" + (host ? "0" : "1") +
                                 "\r\nTimeout=" + (host ? "1" : "10") +
                                 "\r\nSessionName=e2e\r\nPlayerName=" + (host ? "host" : "client") +
                                 "\r\n");
    dir.write("input.txt", held_key ? std::string("1 down ") + held_key + "\n" : "");
  }
  void start(int steps) {
    pid = test::start_vexor(dir.path(), {"run", "projects/net/net.prj", "--headless", "--steps",
                                         std::to_string(steps), "--input", "input.txt", "--dump-state",
                                         "dump.json"});
  }
  int wait() { return test::wait_vexor(pid); }
  long long global(int n) const {
    const std::vector<long long> g = test::dump_globals(dir.read("dump.json"));
    return g.size() == 2048 ? g[n] : -999;
  }
  long long red_x() const { return test::dump_record(dir.read("dump.json"), kRed, kPositionX); }
};

constexpr const char* kKeyA = "30";
constexpr const char* kKeyB = "48";

void pause_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

TEST(NetworkPlay, ThreeMachinesShareTheHostsElementAClientsGlobalAndTexts) {
  const uint16_t port = free_udp_port();
  const std::string text = project(0x23);
  Machine host(text, true, port, nullptr), one(text, false, port, kKeyA), two(text, false, port, kKeyB);
  // The host outlasts the clients, so nobody takes over during the test.
  host.start(300);
  pause_ms(300);
  one.start(150);
  two.start(150);
  EXPECT_EQ(one.wait(), 0);
  EXPECT_EQ(two.wait(), 0);
  EXPECT_EQ(host.wait(), 0);

  for (Machine* m : {&host, &one, &two}) EXPECT_EQ(m->global(kNetworkMode), -1) << "every machine is connected";
  EXPECT_EQ(host.global(kHost), -1);
  EXPECT_EQ(one.global(kHost), 0);
  EXPECT_EQ(two.global(kHost), 0);
  // The host stopped Red at 6 m; the clients' Red got there from its messages.
  EXPECT_EQ(host.red_x(), 6 * kMetre);
  EXPECT_NEAR(one.red_x(), 6 * kMetre, 2000);
  EXPECT_NEAR(two.red_x(), 6 * kMetre, 2000);
  EXPECT_EQ(host.global(kShared), 777) << "machine 1's shared global reached the host";
  EXPECT_EQ(two.global(kShared), 777) << "and the other client";
  EXPECT_EQ(host.global(kHeardLength), 5) << "machine 2's text reached the host";
  EXPECT_EQ(one.global(kHeardLength), 5) << "and the other client";
  EXPECT_EQ(two.global(kHeardLength), 0) << "a sender does not hear itself";
  for (Machine* m : {&host, &one, &two}) EXPECT_EQ(m->global(kMismatch), 0);
}

TEST(NetworkPlay, AMachineWithAnotherProjectRaisesTheMismatchAndIsNotApplied) {
  const uint16_t port = free_udp_port();
  Machine host(project(0x23), true, port, nullptr), other(project(0x03), false, port, kKeyA);
  host.start(150);
  pause_ms(300);
  other.start(90);
  EXPECT_EQ(other.wait(), 0);
  EXPECT_EQ(host.wait(), 0);
  EXPECT_EQ(host.global(kMismatch), 1);
  EXPECT_EQ(other.global(kMismatch), 1);
  EXPECT_EQ(other.red_x(), 0) << "nothing of the host's Red was applied";
  EXPECT_EQ(host.global(kShared), 0);
}

TEST(NetworkPlay, WhenTheHostIsKilledAClientTakesOverAndDrivesTheHostsElements) {
  const uint16_t port = free_udp_port();
  const std::string text = project(0x23);
  Machine host(text, true, port, nullptr), one(text, false, port, kKeyA), two(text, false, port, kKeyB);
  host.start(100000);
  pause_ms(300);
  one.start(600);
  pause_ms(300);
  two.start(600);
  pause_ms(4500);  // the host has its session, both clients have joined and Red is at 6 m
  ::kill(host.pid, SIGKILL);
  EXPECT_EQ(host.wait(), -1);
  EXPECT_EQ(one.wait(), 0);
  EXPECT_EQ(two.wait(), 0);

  ASSERT_NE(one.global(kHost), two.global(kHost)) << "exactly one client became host";
  const Machine& boss = one.global(kHost) == -1 ? one : two;
  const Machine& follower = &boss == &one ? two : one;
  const long long number = &boss == &one ? 1 : 2;
  // It goes on in steps of 0.1 m from wherever the corrections left it.
  EXPECT_NEAR(boss.global(kRedXAt479), (6 + 6 * number) * kMetre, kMetre / 10)
      << "the new host moved Red on to its own mark";
  EXPECT_GT(follower.global(kRedXAt479), 9 * kMetre) << "the other client saw Red pass the old host's mark";
  // The vanished host stops counting as an active peer when the session
  // reports it gone, so the two answer each other's messages at once again
  // and the follower's Red closes on the new host's within a centimetre.
  EXPECT_NEAR(follower.global(kRedXAt479), boss.global(kRedXAt479), kMetre / 100);
  EXPECT_EQ(follower.global(kNetworkMode), -1);
}

}  // namespace
}  // namespace vexor

namespace vexor {
namespace {

TEST(NetworkPlay, AClientThatKeepsMachineNumberZeroTakesTheHostsElement) {
  const uint16_t port = free_udp_port();
  const std::string text = project(0x23);
  Machine host(text, true, port, nullptr), client(text, false, port, nullptr);
  host.start(240);
  pause_ms(300);
  client.start(150);
  EXPECT_EQ(client.wait(), 0);
  EXPECT_EQ(host.wait(), 0);
  EXPECT_EQ(client.global(kNetworkMode), -1);
  EXPECT_EQ(host.red_x(), 6 * kMetre);
  EXPECT_NEAR(client.red_x(), 6 * kMetre, 2000) << "Red is machine 0's: the host's, not the client's";
}

// Resident memory of a running process in kB; 0 once it is gone.
long long resident_kb(int pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stoll(line.substr(6));
  return 0;
}

// The UDP ports a process has bound, from its sockets' inodes.
std::vector<uint16_t> udp_ports_of(int pid) {
  std::vector<std::string> inodes;
  const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
  std::error_code error;
  for (const auto& fd : std::filesystem::directory_iterator(fds, error)) {
    const std::string target = std::filesystem::read_symlink(fd.path(), error).string();
    if (target.rfind("socket:[", 0) == 0) inodes.push_back(target.substr(8, target.size() - 9));
  }
  std::vector<uint16_t> ports;
  std::ifstream table("/proc/net/udp");
  std::string line;
  std::getline(table, line);
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
    fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode;
    const auto colon = local.find(':');
    if (colon != std::string::npos && std::find(inodes.begin(), inodes.end(), inode) != inodes.end())
      ports.push_back(static_cast<uint16_t>(std::stoul(local.substr(colon + 1), nullptr, 16)));
  }
  return ports;
}

// Silent connections against the host, more than it has places, and
// connections that say hello without end against the client's own endpoint.
TEST(NetworkPlay, AFloodOfStrangersLeavesBothMachinesBoundedAndAPlayerStillJoins) {
  const uint16_t port = free_udp_port();
  const std::string text = project(0x23);
  Machine host(text, true, port, nullptr), client(text, false, port, kKeyA);
  host.start(420);
  pause_ms(300);
  std::atomic<bool> stop{false};
  long long host_kb = 0, client_kb = 0;
  test::FloodResult silent, hellos;
  std::thread crowd([&] { silent = test::run_flood({port, 150, false, 60000, 50000, 0}, &stop); });
  pause_ms(1000);
  client.start(150);
  std::vector<uint16_t> client_ports;
  for (int tries = 0; tries < 200 && client_ports.empty(); ++tries) {
    pause_ms(50);
    client_ports = udp_ports_of(client.pid);
  }
  // Past its search: the sockets left are its session's.
  pause_ms(2000);
  client_ports = udp_ports_of(client.pid);
  ASSERT_FALSE(client_ports.empty());
  std::vector<test::FloodResult> results(client_ports.size());
  std::vector<std::thread> talkers;
  for (size_t k = 0; k < client_ports.size(); ++k)
    talkers.emplace_back([&, k] { results[k] = test::run_flood({client_ports[k], 8, true, 60000, 2000, 400000}, &stop); });
  std::thread watch([&] {
    while (!stop) {
      host_kb = std::max(host_kb, resident_kb(host.pid));
      client_kb = std::max(client_kb, resident_kb(client.pid));
      pause_ms(50);
    }
  });
  EXPECT_EQ(client.wait(), 0);
  stop = true;
  crowd.join();
  for (std::thread& t : talkers) t.join();
  watch.join();
  EXPECT_EQ(host.wait(), 0);
  EXPECT_GT(silent.connects, 150u) << "the host closed silent connections to take new ones";
  for (const test::FloodResult& r : results) hellos.hellos += r.hellos;
  EXPECT_GT(hellos.hellos, 1000u) << "the client's endpoint was flooded with hellos";
  const long long ceiling_kb = test::engine_memory_ceiling_mb(300) * 1024;
  EXPECT_LT(host_kb, ceiling_kb) << "the host's memory stayed bounded";
  EXPECT_LT(client_kb, ceiling_kb) << "the client's memory stayed bounded";
  EXPECT_EQ(client.global(kNetworkMode), -1) << "the player joined";
  // Under the flood (and a sanitized build) the last corrections may still be
  // on their way; without the host's data Red would not have moved at all.
  EXPECT_NEAR(client.red_x(), 6 * kMetre, kMetre / 2) << "and saw the host's Red";
}

// A third peer, speaking ENet itself, joins the session, learns the key from
// what the host relays and sends Red's position 100 m away as machine 0.
TEST(NetworkPlay, APeerClaimingTheHostsMachineNumberMovesNothing) {
  const uint16_t port = free_udp_port();
  const std::string text = project(0x23);
  Machine host(text, true, port, nullptr), client(text, false, port, kKeyA);
  host.start(420);
  pause_ms(300);
  std::unique_ptr<test::RawEnetPeer> liar = test::RawEnetPeer::connect_to(port, 4000);
  ASSERT_TRUE(liar);
  liar->send(0, session::wire::encode_hello({0, "liar"}));
  client.start(150);
  std::optional<int32_t> key;
  int spoofs = 0;
  for (int tries = 0; tries < 2000 && spoofs < 200; ++tries) {
    std::optional<test::RawEnetPeer::Packet> p = liar->next_packet(30);
    if (!key && p && p->channel == 2 && p->bytes.size() >= 10) key = load_le_int32(p->bytes.data() + 4);
    if (!key) continue;
    std::vector<uint8_t> m;
    auto put = [&m](int32_t v) {
      for (int k = 0; k < 4; ++k) m.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * k)));
    };
    put(*key);
    m.insert(m.end(), {0, 0});  // machine 0
    put(kRed);
    for (int32_t v : {0, 0, 0, static_cast<int32_t>(100 * kMetre), 0, 0, 0, 0, 0}) put(v);
    liar->send(2, m);
    ++spoofs;
  }
  EXPECT_TRUE(key) << "the host relayed its own messages";
  EXPECT_EQ(client.wait(), 0);
  EXPECT_EQ(host.wait(), 0);
  EXPECT_EQ(host.red_x(), 6 * kMetre);
  EXPECT_NEAR(client.red_x(), 6 * kMetre, 2000) << "the client took Red from the host alone";
}

}  // namespace
}  // namespace vexor

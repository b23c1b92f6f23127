// Network tests: a small project in the arena (as the built-in tests have
// it), the network state of an unconnected process, a fake hub registered
// as the provider, and helpers to open a session and to wait for the
// receive thread.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

#include "builtins/builtin_fixture.h"
#include "platform/session/session.h"
#include "support/fake_session.h"

namespace vexor::test {

// Little-endian bytes written in order.
struct Bytes {
  std::vector<uint8_t> v;
  Bytes& u8(uint8_t x) {
    v.push_back(x);
    return *this;
  }
  Bytes& u16(uint16_t x) { return u8(static_cast<uint8_t>(x)).u8(static_cast<uint8_t>(x >> 8)); }
  Bytes& i32(int32_t x) {
    const auto u = static_cast<uint32_t>(x);
    return u16(static_cast<uint16_t>(u)).u16(static_cast<uint16_t>(u >> 16));
  }
  Bytes& text(const char* t) {
    while (*t) u8(static_cast<uint8_t>(*t++));
    return *this;
  }
};

class NetTest : public BuiltinTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  void reset() override;

  // The engine hosts (or joins) a session on the hub; the session's name.
  void host_here(bool host = true);
  // Another machine in the same session, driven by the test.
  std::unique_ptr<session::Session> peer();
  // Waits (a bounded while) until `done` holds; false when it never did.
  static bool wait_for(const std::function<bool()>& done);

  FakeHub hub_;
};

}  // namespace vexor::test

// The reachability check: its timing with a scripted device and a fake clock, the strict
// address rule, and one real echo over the loopback.
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "core/update/EchoClient.h"

#ifdef __linux__
#include <fcntl.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#endif
#include "core/update/Reachability.h"

namespace {

// Milliseconds that only move when the code under test sleeps or an echo takes time.
struct FakeClock : rez::TTickClock {
  int64_t now = 100000;  // not zero, so that absolute and relative times differ
  int64_t Ticks() override { return now; }
  void Sleep(int ms) override { now += ms; }
};

// A device scripted by the attempt's start time (relative to the check's start): the number
// of milliseconds until its reply, or nothing for no answer (the 400 ms time-out passes).
// Like the real client, it refuses a host that is not a dotted IPv4 address.
struct FakeDevice : rez::TEchoClient {
  FakeDevice(FakeClock& clock, std::function<std::optional<int>(int64_t)> answer)
      : clock(clock), answer(answer) {}
  std::optional<int> Ping(const std::string& host, const std::string& data, uint16_t sequence) override {
    if (!rez::ParseIPv4Literal(host)) throw rez::TEchoError(rez::TEchoError::BadAddress, "not an address");
    ++attempts;
    EXPECT_EQ(data, host);
    EXPECT_EQ(sequence, 0);
    const auto delay = answer(clock.now - start);
    clock.now += delay ? *delay : 400;
    return delay ? 8 + static_cast<int>(data.size()) : 0;
  }
  FakeClock& clock;
  std::function<std::optional<int>(int64_t)> answer;
  int64_t start = 0;
  int attempts = 0;
};

TEST(Send_Ping, TimingTable) {
  using Answer = std::function<std::optional<int>(int64_t)>;
  const Answer always = [](int64_t) { return std::optional<int>(1); };
  const Answer never = [](int64_t) { return std::optional<int>(); };
  // Answers the request sent at the start, then falls silent.
  const Answer firstOnly = [](int64_t t) { return t == 0 ? std::optional<int>(1) : std::nullopt; };
  // Comes up late and answers slowly: its first reply arrives after 5,000 ms.
  const Answer late = [](int64_t t) { return t >= 4900 ? std::optional<int>(300) : std::nullopt; };

  struct Case {
    const char* name;
    const char* address;
    Answer answer;
    bool reachable;
    int pingRes;
    int attempts;
    int64_t elapsed;     // ms from start to return
    int processCalls;    // times the window got to handle its messages
    int failureMessage;  // shown when not reachable
  };
  const Case cases[] = {
      // Two exchanges of 1 ms, each followed by one 10 ms poll.
      {"answers at once", "127.0.0.1", always, true, 1, 2, 22, 2, 0},
      // 11 ms for the first, then 410 ms per silent attempt until past 5,000 ms: 11 + 13 * 410.
      {"answers only the first request", "127.0.0.1", firstOnly, false, 2, 14, 5341, 14, 1636},
      // 13 silent attempts of 410 ms: the 13th ends at 5,330.
      {"never answers", "127.0.0.1", never, false, 2, 13, 5330, 13, 1636},
      // Attempt 13 starts at 4,920, its reply comes at 5,220, the poll ends at 5,230: stop with one
      // good reply, which is enough because the last attempt's reply decides.
      {"answers first in the attempt that crosses 5,000 ms", "127.0.0.1", late, true, 1, 13, 5230, 13, 0},
      // Nothing is sent, no reply event ever comes.
      {"address that cannot be used", "300.1.1.1", always, false, 0, 0, 0, 0, 1637},
      {"name instead of an address", "a.b.c.d", always, false, 0, 0, 0, 0, 1637},
  };
  for (const auto& c : cases) {
    FakeClock clock;
    FakeDevice device(clock, c.answer);
    device.start = clock.now;
    int processCalls = 0;
    rez::TReachabilityCheck check(device, clock, [&] { ++processCalls; });
    check.ping_res = 1;  // left over from an earlier check
    const bool reachable = check.Send_Ping(c.address);
    EXPECT_EQ(reachable, c.reachable) << c.name;
    EXPECT_EQ(check.ping_res, c.pingRes) << c.name;
    EXPECT_EQ(device.attempts, c.attempts) << c.name;
    EXPECT_EQ(clock.now - device.start, c.elapsed) << c.name;
    EXPECT_EQ(processCalls, c.processCalls) << c.name;
    if (!reachable) {
      EXPECT_EQ(check.FailureMessage(), c.failureMessage) << c.name;
    }
    EXPECT_EQ(check.lastError.empty(), c.pingRes != 0) << c.name;
  }
}

// A client whose reply event comes while the window handles its messages, or never.
struct EventClient : rez::TEchoClient {
  std::optional<int> Ping(const std::string&, const std::string&, uint16_t) override {
    ++attempts;
    return std::nullopt;
  }
  int attempts = 0;
};

TEST(Send_Ping, PollWaitsUpTo400MsForTheReplyEvent) {
  {
    // No event at all: 41 polls of 10 ms per attempt (the last one ends past 400 ms),
    // 13 attempts until past 5,000 ms, and no reply to show: 1637.
    FakeClock clock;
    const int64_t start = clock.now;
    EventClient client;
    int processCalls = 0;
    rez::TReachabilityCheck check(client, clock, [&] { ++processCalls; });
    EXPECT_FALSE(check.Send_Ping("127.0.0.1"));
    EXPECT_EQ(check.ping_res, 0);
    EXPECT_EQ(client.attempts, 13);
    EXPECT_EQ(processCalls, 13 * 41);
    EXPECT_EQ(clock.now - start, 13 * 410);
    EXPECT_EQ(check.FailureMessage(), 1637);
  }
  {
    // The event arrives during the fifth message pass: the poll stops there.
    FakeClock clock;
    const int64_t start = clock.now;
    EventClient client;
    int processCalls = 0;
    rez::TReachabilityCheck* self = nullptr;
    rez::TReachabilityCheck check(client, clock, [&] {
      if (++processCalls == 5) self->PingReply(20);
    });
    self = &check;
    EXPECT_TRUE(check.Send_Ping("127.0.0.1"));
    EXPECT_EQ(client.attempts, 2);  // the second attempt's poll runs once: ping_res is kept
    EXPECT_EQ(processCalls, 6);
    EXPECT_EQ(clock.now - start, 60);
  }
}

TEST(ParseIPv4Literal, AcceptsOnlyStrictDottedAddresses) {
  const std::pair<const char*, bool> cases[] = {
      {"192.168.2.205", true}, {"0.0.0.0", true},    {"255.255.255.255", true}, {"127.0.0.1", true},
      {"300.1.1.1", false},    {"a.b.c.d", false},   {"1.2.3.256", false},      {"1.2.3", false},
      {"1.2.3.4.5", false},    {"1..3.4", false},    {"01.2.3.4", false},       {"0x7f.0.0.1", false},
      {" 1.2.3.4", false},     {"1.2.3.4 ", false},  {"1.2.3.-4", false},       {"", false},
      {"localhost", false},    {"1.2.3.4\n", false}, {"1.2.3.0004", false},     {"2130706433", false},
  };
  for (const auto& [text, ok] : cases) EXPECT_EQ(rez::ParseIPv4Literal(text).has_value(), ok) << text;
  EXPECT_EQ(*rez::ParseIPv4Literal("10.0.0.7"), (std::array<uint8_t, 4>{10, 0, 0, 7}));
}

TEST(IcmpEchoClient, RefusesWhatIsNotAnAddressBeforeAnySocket) {
  rez::TIcmpEchoClient client;
  for (const char* host : {"300.1.1.1", "a.b.c.d", "localhost", ""}) {
    try {
      client.Ping(host, host, 0);
      ADD_FAILURE() << host << " was accepted";
    } catch (const rez::TEchoError& e) {
      EXPECT_EQ(e.kind(), rez::TEchoError::BadAddress) << host;
    }
  }
}

TEST(IcmpEchoClient, LoopbackAnswers) {
  rez::TIcmpEchoClient client;
  std::optional<int> bytes;
  try {
    bytes = client.Ping("127.0.0.1", "127.0.0.1", 0);
  } catch (const rez::TEchoError& e) {
    if (e.kind() == rez::TEchoError::NoSocket) GTEST_SKIP() << "no ICMP socket on this machine: " << e.what();
    FAIL() << e.what();
  }
  EXPECT_EQ(bytes, 8 + 9);  // header + the address text

  // The whole check with the real clock: two quick replies.
  rez::TSteadyTickClock clock;
  rez::TReachabilityCheck check(client, clock);
  const auto t0 = clock.Ticks();
  EXPECT_TRUE(check.Send_Ping("127.0.0.1")) << check.lastError;
  EXPECT_EQ(check.ping_res, 1);
  EXPECT_LT(clock.Ticks() - t0, 2000);
}

#ifdef __linux__
// A device that does not answer, without leaving the machine: in a network namespace of its
// own (root only), a child process brings the loopback up, tells the kernel to ignore echo
// requests, and pings 127.0.0.1. It reports the bytes and the milliseconds through a pipe.
TEST(IcmpEchoClient, SilentHostTimesOutWithNoData) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to create a network namespace";
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(fds[0]);
    long long report[2] = {-1, -1};  // bytes, elapsed ms; -1 = could not set up
    if (unshare(CLONE_NEWNET) == 0) {
      const int s = socket(AF_INET, SOCK_DGRAM, 0);
      ifreq ifr{};
      std::strncpy(ifr.ifr_name, "lo", IFNAMSIZ - 1);
      const int ignore = open("/proc/sys/net/ipv4/icmp_echo_ignore_all", O_WRONLY);
      if (s >= 0 && ioctl(s, SIOCGIFFLAGS, &ifr) == 0 &&
          (ifr.ifr_flags |= IFF_UP, ioctl(s, SIOCSIFFLAGS, &ifr) == 0) && ignore >= 0 &&
          write(ignore, "1", 1) == 1) {
        try {
          rez::TIcmpEchoClient client;
          const auto t0 = std::chrono::steady_clock::now();
          const auto bytes = client.Ping("127.0.0.1", "127.0.0.1", 0);
          report[0] = bytes ? *bytes : -2;
          report[1] =
              std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0)
                  .count();
        } catch (...) {
          report[0] = -3;
        }
      }
    }
    (void)!write(fds[1], report, sizeof report);
    _exit(0);
  }
  close(fds[1]);
  long long report[2] = {-1, -1};
  const bool got = read(fds[0], report, sizeof report) == static_cast<ssize_t>(sizeof report);
  close(fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(got);
  if (report[0] == -1) GTEST_SKIP() << "cannot set up a network namespace here";
  EXPECT_EQ(report[0], 0);  // the reply event with no data: the time-out
  EXPECT_GE(report[1], 390);
  EXPECT_LT(report[1], 1500);
}
#endif

}  // namespace

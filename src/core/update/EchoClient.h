#pragma once
// ICMP echo (ping) for the device reachability check. IPv4 only, literal dotted addresses
// only: a name lookup would send a query off the machine, so the client never makes one.
#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace rez {

// A dotted IPv4 address read strictly: four decimal parts 0..255 of one to three digits,
// no leading zeros ("010" could mean octal to other readers), nothing before, between or
// after them. Names are not addresses here.
std::optional<std::array<uint8_t, 4>> ParseIPv4Literal(std::string_view text);

// An echo that could not even be attempted: no reply comes for it.
class TEchoError : public std::runtime_error {
 public:
  enum Kind { BadAddress, NoSocket, SendFailed };
  TEchoError(Kind kind, const std::string& what) : std::runtime_error(what), kind_(kind) {}
  Kind kind() const { return kind_; }

 private:
  Kind kind_;
};

// One echo exchange at a time.
class TEchoClient {
 public:
  virtual ~TEchoClient() = default;
  // Sends one echo request to `host` (a literal dotted IPv4 address) carrying `data` with the
  // given sequence number and waits for the reply up to the receive time-out. Returns the
  // reply event: the bytes received, those of the echo reply's ICMP message, or 0 when the
  // time-out passed. A client that delivers its event later returns nothing here. Throws
  // TEchoError when the request cannot be sent at all (no event comes then).
  virtual std::optional<int> Ping(const std::string& host, const std::string& data, uint16_t sequence) = 0;
};

// The real client. On Linux it uses an unprivileged ICMP datagram socket and falls back to a
// raw socket (which needs root or the raw-socket capability).
class TIcmpEchoClient : public TEchoClient {
 public:
  static constexpr std::chrono::milliseconds kReceiveTimeout{400};
  explicit TIcmpEchoClient(std::chrono::milliseconds receiveTimeout = kReceiveTimeout)
      : receiveTimeout_(receiveTimeout) {}
  std::optional<int> Ping(const std::string& host, const std::string& data, uint16_t sequence) override;

 private:
  std::chrono::milliseconds receiveTimeout_;
};

}  // namespace rez

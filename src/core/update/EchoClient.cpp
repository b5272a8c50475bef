/*
 * Sends one ICMP echo request to a dotted IPv4 address and waits up to receiveTimeout_ for the
 * matching reply. Ping returns the reply's ICMP size (header plus data), 0 when no fitting reply
 * arrives in time, and throws TEchoError for a bad address, no handle or socket, or a failed send.
 * On Windows the system ICMP API does the exchange; elsewhere the packet is built by hand, an
 * unprivileged datagram socket is tried before a raw one, and incoming messages are filtered by
 * type, sequence, identifier (raw only) and source.
 */
#include "core/update/EchoClient.h"

#include <cstring>
#include <vector>

#ifdef _WIN32
// clang-format off
#include <winsock2.h>
#include <windows.h>
#include <iphlpapi.h>
#include <icmpapi.h>
// clang-format on
#pragma comment(lib, "iphlpapi.lib")
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#endif

namespace rez {

std::optional<std::array<uint8_t, 4>> ParseIPv4Literal(std::string_view text) {
  std::array<uint8_t, 4> out{};
  size_t pos = 0;
  for (int part = 0; part < 4; ++part) {
    if (part > 0) {
      if (pos >= text.size() || text[pos] != '.') return std::nullopt;
      ++pos;
    }
    const size_t begin = pos;
    int value = 0;
    // At most 3 digits are read, so value cannot overflow; "1234.1.1.1" stops at "123" and then
    // fails because '4' is not a dot.
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9' && pos - begin < 3) {
      value = value * 10 + (text[pos] - '0');
      ++pos;
    }
    const size_t digits = pos - begin;
    if (digits == 0 || value > 255 || (digits > 1 && text[begin] == '0')) return std::nullopt;
    out[part] = static_cast<uint8_t>(value);
  }
  if (pos != text.size()) return std::nullopt;
  return out;
}

namespace {

// No name lookup: a host name is rejected as BadAddress.
std::array<uint8_t, 4> AddressOrThrow(const std::string& host) {
  auto address = ParseIPv4Literal(host);
  if (!address) throw TEchoError(TEchoError::BadAddress, "\"" + host + "\" is not a dotted IPv4 address");
  return *address;
}

}  // namespace

#ifdef _WIN32

std::optional<int> TIcmpEchoClient::Ping(const std::string& host, const std::string& data,
                                         uint16_t sequence) {
  const auto a = AddressOrThrow(host);
  HANDLE icmp = IcmpCreateFile();
  if (icmp == INVALID_HANDLE_VALUE)
    throw TEchoError(TEchoError::NoSocket,
                     "Cannot open the ICMP handle (error " + std::to_string(GetLastError()) + ")");
  IPAddr dest;
  std::memcpy(&dest, a.data(), 4);
  std::vector<char> reply(sizeof(ICMP_ECHO_REPLY) + data.size() + 8 + 64);
  // The system's echo API chooses the sequence number itself.
  (void)sequence;
  const DWORD n = IcmpSendEcho(icmp, dest, const_cast<char*>(data.data()), static_cast<WORD>(data.size()),
                               nullptr, reply.data(), static_cast<DWORD>(reply.size()),
                               static_cast<DWORD>(receiveTimeout_.count()));
  // Read before IcmpCloseHandle, which could overwrite the thread's last error.
  const DWORD error = GetLastError();
  IcmpCloseHandle(icmp);
  if (n == 0) {
    // A timeout means no reply and gives 0, not an exception.
    if (error == IP_REQ_TIMED_OUT) return 0;
    throw TEchoError(TEchoError::SendFailed,
                     "Cannot send the echo request to " + host + " (error " + std::to_string(error) + ")");
  }
  const auto* r = reinterpret_cast<const ICMP_ECHO_REPLY*>(reply.data());
  // A non-success status gives 0; success gives the 8-byte ICMP header plus data, the same measure
  // as the other platform's return.
  return r->Status == IP_SUCCESS ? static_cast<int>(8 + r->DataSize) : 0;
}

#else

namespace {

// Closes the descriptor on every return and throw once constructed.
class Socket {
 public:
  explicit Socket(int fd) : fd_(fd) {}
  ~Socket() {
    if (fd_ >= 0) close(fd_);
  }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

// Internet checksum: sums big-endian 16-bit words, pads an odd last byte with a low zero, folds
// carries back into 16 bits and inverts.
uint16_t InternetChecksum(const std::vector<uint8_t>& bytes) {
  uint32_t sum = 0;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) sum += (bytes[i] << 8) | bytes[i + 1];
  if (bytes.size() % 2) sum += bytes.back() << 8;
  while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
  return static_cast<uint16_t>(~sum);
}

// Atomic, so pings on several threads of one process get different identifiers.
std::atomic<uint16_t> g_requestCounter{0};

}  // namespace

std::optional<int> TIcmpEchoClient::Ping(const std::string& host, const std::string& data,
                                         uint16_t sequence) {
  const auto a = AddressOrThrow(host);
  sockaddr_in dest{};
  dest.sin_family = AF_INET;
  std::memcpy(&dest.sin_addr, a.data(), 4);

  // The datagram socket needs no privilege where net.ipv4.ping_group_range allows it; the
  // kernel then owns the identifier and hands us only our own replies, without IP header.
  bool raw = false;
  int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
  // Saved now because the raw-socket attempt would overwrite errno.
  const int datagramError = errno;
  if (fd < 0) {
    fd = socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
    raw = true;
  }
  if (fd < 0) {
    const int rawError = errno;
    throw TEchoError(TEchoError::NoSocket,
                     std::string("Cannot open an ICMP socket: datagram socket: ") +
                         std::strerror(datagramError) + "; raw socket: " + std::strerror(rawError) +
                         ". Allow unprivileged ping (sysctl net.ipv4.ping_group_range) or give the program "
                         "the raw-socket capability (cap_net_raw).");
  }
  Socket socketGuard(fd);

  // Truncated to 16 bits; only the raw path compares it, since the datagram socket's kernel sets
  // its own.
  const uint16_t identifier = static_cast<uint16_t>(getpid() * 31 + g_requestCounter++);
  std::vector<uint8_t> packet(8 + data.size());
  packet[0] = ICMP_ECHO;
  packet[1] = 0;
  packet[4] = identifier >> 8;
  packet[5] = identifier & 0xFF;
  packet[6] = sequence >> 8;
  packet[7] = sequence & 0xFF;
  std::memcpy(packet.data() + 8, data.data(), data.size());
  // Computed while bytes 2 and 3 are still zero from the vector's initialisation, then stored
  // big-endian.
  const uint16_t checksum = InternetChecksum(packet);
  packet[2] = checksum >> 8;
  packet[3] = checksum & 0xFF;

  if (sendto(fd, packet.data(), packet.size(), 0, reinterpret_cast<const sockaddr*>(&dest), sizeof dest) <
      0) {
    throw TEchoError(TEchoError::SendFailed,
                     "Cannot send the echo request to " + host + ": " + std::strerror(errno));
  }

  // Wait for our reply; a raw socket also sees every other ICMP message of the machine
  // (our own request on the loopback among them), which are skipped.
  const auto deadline = std::chrono::steady_clock::now() + receiveTimeout_;
  std::vector<uint8_t> buffer(65536);
  for (;;) {
    // Remaining time is recomputed each pass, so skipped messages do not stretch the total wait.
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return 0;
    pollfd p{fd, POLLIN, 0};
    const int ready = poll(&p, 1, static_cast<int>(left.count()));
    // A signal interrupting poll retries with the recomputed time.
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return 0;
    sockaddr_in from{};
    socklen_t fromLen = sizeof from;
    const ssize_t n =
        recvfrom(fd, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&from), &fromLen);
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return 0;  // e.g. an ICMP error for our request: no reply with data
    }
    size_t offset = 0;
    if (raw) {
      if (n < 20) continue;
      // Raw reads start with the IP header, whose length is the low nibble times 4: 0x45 gives 20.
      offset = (buffer[0] & 0x0F) * 4u;
    }
    if (static_cast<size_t>(n) < offset + 8) continue;
    const uint8_t* icmp = buffer.data() + offset;
    const uint16_t replyId = static_cast<uint16_t>((icmp[4] << 8) | icmp[5]);
    const uint16_t replySeq = static_cast<uint16_t>((icmp[6] << 8) | icmp[7]);
    if (icmp[0] != ICMP_ECHOREPLY || replySeq != sequence) continue;
    if (raw && replyId != identifier) continue;
    // A reply from another host with the same sequence is ignored.
    if (from.sin_addr.s_addr != dest.sin_addr.s_addr) continue;
    // Example: 32 data bytes give 40, the ICMP header plus data.
    return static_cast<int>(n - offset);
  }
}

#endif

}  // namespace rez

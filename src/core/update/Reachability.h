#pragma once
// The reachability check of the update dialog: echo requests for up to about 5 s.
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "core/update/EchoClient.h"

namespace rez {

// The millisecond tick counter and the paced sleep, injectable so the timing can be tested.
class TTickClock {
 public:
  virtual ~TTickClock() = default;
  virtual int64_t Ticks() = 0;  // milliseconds, monotonic
  virtual void Sleep(int milliseconds) = 0;
};

class TSteadyTickClock : public TTickClock {
 public:
  int64_t Ticks() override;
  void Sleep(int milliseconds) override;
};

// The four address field texts joined with "." (the host text and the job file's address).
std::string JoinAddressFields(const std::array<std::string, 4>& fields);

class TReachabilityCheck {
 public:
  static constexpr int64_t kAttemptPollMs = 400;  // poll after an attempt, at most
  static constexpr int64_t kTotalMs = 5000;       // no new attempt after this
  static constexpr int kPollSleepMs = 10;
  static constexpr int kGoodRepliesWanted = 2;

  // Messages shown when the check fails.
  static constexpr int kMsgDeviceNotFound = 1636;  // "Device Not Found!" (warning)
  static constexpr int kMsgCheckAddress = 1637;    // "Error!!! Check the Ip Address" (error)

  // `processMessages` lets the window handle its pending events between polls.
  TReachabilityCheck(TEchoClient& client, TTickClock& clock, std::function<void()> processMessages = {})
      : client_(client), clock_(clock), processMessages_(std::move(processMessages)) {}

  // Sends echo requests to the address text until two replies with data have come or
  // 5,000 ms have passed. True when the last attempt got a reply with data. Never throws.
  bool Send_Ping(const std::string& address);

  // The reply handler: 1 for a reply with data, 2 for one without (the time-out).
  void PingReply(int bytesReceived);

  // After a failed Send_Ping: 1636 when the last attempt timed out, else 1637 (no reply at
  // all, for example an address that is not one).
  int FailureMessage() const { return ping_res == 2 ? kMsgDeviceNotFound : kMsgCheckAddress; }

  // 0 none, 1 reply with data, 2 reply without data; kept from the last attempt.
  int ping_res = 0;
  // Why the last check got no reply at all (empty otherwise), for a diagnostic beside 1637.
  std::string lastError;

 private:
  TEchoClient& client_;
  TTickClock& clock_;
  std::function<void()> processMessages_;
};

}  // namespace rez

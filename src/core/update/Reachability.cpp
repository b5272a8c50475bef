/*
 * Supplies the real millisecond clock and runs the reachability check. Send_Ping makes echo
 * attempts through the client and feeds any immediate reply event to PingReply. After each attempt
 * it sleeps in 10 ms steps and lets the window handle events until ping_res is set or 400 ms pass.
 * It stops after two attempts ending with ping_res 1, or once 5,000 ms have passed since the
 * start. Any exception from the client becomes lastError and a false result.
 */
#include "core/update/Reachability.h"

#include <chrono>
#include <thread>

namespace rez {

int64_t TSteadyTickClock::Ticks() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void TSteadyTickClock::Sleep(int milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

std::string JoinAddressFields(const std::array<std::string, 4>& fields) {
  return fields[0] + "." + fields[1] + "." + fields[2] + "." + fields[3];
}

// Example: a reply of 32 bytes gives 1; a reply of 0 bytes, the time-out, gives 2, and so does any
// negative count.
void TReachabilityCheck::PingReply(int bytesReceived) { ping_res = bytesReceived > 0 ? 1 : 2; }

bool TReachabilityCheck::Send_Ping(const std::string& address) {
  // Both are cleared first so FailureMessage and lastError describe only this call.
  ping_res = 0;
  lastError.clear();
  try {
    const int64_t t0 = clock_.Ticks();
    int goodReplies = 0;
    for (;;) {
      const int64_t t1 = clock_.Ticks();
      if (auto bytes = client_.Ping(address, address, 0)) PingReply(*bytes);
      // ping_res is not reset between attempts, so after the first reply this poll runs once.
      do {
        clock_.Sleep(kPollSleepMs);
        if (processMessages_) processMessages_();
      } while (ping_res == 0 && clock_.Ticks() - t1 <= kAttemptPollMs);
      // The count uses ping_res as it stands after polling, so a 1 kept from an earlier attempt
      // counts again when a later attempt brings no new event.
      if (ping_res == 1) ++goodReplies;
      if (goodReplies >= kGoodRepliesWanted) break;
      // The limit is checked only after an attempt finishes, so the last attempt may end a little
      // after 5,000 ms.
      if (clock_.Ticks() - t0 > kTotalMs) break;
    }
  } catch (const std::exception& e) {
    lastError = e.what();
    return false;
  } catch (...) {
    lastError = "unknown failure";
    return false;
  }
  return ping_res == 1;
}

}  // namespace rez

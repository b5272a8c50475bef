#pragma once
// What the EtherCAT editing rules hand back to a window instead of showing it: a message of
// the message table by number with the numbers for its "%d" places, or a fixed text that is
// not in the table. The window formats and shows it (FormatMessage of core/lang); the rules
// themselves never show anything.
#include <array>
#include <string>
#include <vector>

namespace rez {

struct TEtherCATMessage {
  enum Kind { Error, Warning };
  int Number = 0;                   // message table number; 0: FixedText, or no message at all
  std::array<long long, 3> Args{};  // the numbers for the text's "%d", in order
  int ArgCount = 0;
  std::string FixedText;  // a text outside the message table (shown as it is)
  Kind Box = Error;       // error box or warning box, both with an OK button

  explicit operator bool() const { return Number != 0 || !FixedText.empty(); }

  static TEtherCATMessage Of(int number, Kind box = Error) {
    TEtherCATMessage m;
    m.Number = number;
    m.Box = box;
    return m;
  }
  TEtherCATMessage& Arg(long long v) {
    if (ArgCount < static_cast<int>(Args.size())) Args[static_cast<size_t>(ArgCount++)] = v;
    return *this;
  }
};

// One row of the device selection grid: the file's own notation, nothing converted.
struct TDeviceChoiceRow {
  std::string DeviceName, VendorName, ProductCode, RevisionNumber;
};

// The questions the rules must ask the engineer. A window answers them with its modal
// boxes and dialogs; the command-line tool and the tests answer them from a script.
class TEtherCATPrompt {
 public:
  virtual ~TEtherCATPrompt() = default;
  // Confirmation box of message `number` (Yes, No and Cancel); true only for Yes.
  virtual bool Confirm(int number) = 0;
  // The device selection dialog with one row per device (rows from 1 in the grid). Returns
  // the position of the chosen device, or -1 for Cancel or no data row selected.
  virtual int SelectDevice(const std::vector<TDeviceChoiceRow>& rows) = 0;
};

}  // namespace rez

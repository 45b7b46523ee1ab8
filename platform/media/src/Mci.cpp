// The MCI command strings over MciDevice (see media/mci.h).
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "MciDevice.h"
#include "media/MciCommand.h"
#include "media/mci.h"
#include "win/text.h"
#include "zelora/verify.h"

namespace {

using zelora::media::MciCommand;
using zelora::media::MciDevice;

struct NoCaseLess {
  bool operator()(const std::u16string& a, const std::u16string& b) const { return lstrcmpiW(a.c_str(), b.c_str()) < 0; }
};

std::mutex gAliasMu;
std::map<std::u16string, std::shared_ptr<MciDevice>, NoCaseLess> gAliases;

std::shared_ptr<MciDevice> Find(const std::u16string& name) {
  std::lock_guard<std::mutex> lock(gAliasMu);
  auto it = gAliases.find(name);
  return it == gAliases.end() ? nullptr : it->second;
}

// Runs a command; `answer` gets the return text.
MCIERROR Run(std::u16string_view text, std::string* answer) {
  MciCommand cmd;
  if (MCIERROR r = MciCommand::Parse(text, &cmd)) return r;
  if (cmd.verb == MciCommand::Verb::kOpen) {
    {
      std::lock_guard<std::mutex> lock(gAliasMu);
      if (gAliases.count(cmd.device)) return MCIERR_DUPLICATE_ALIAS;
    }
    auto device = std::make_shared<MciDevice>();
    if (MCIERROR r = device->Open(cmd.element)) return r;
    std::lock_guard<std::mutex> lock(gAliasMu);
    if (!gAliases.emplace(cmd.device, device).second) return MCIERR_DUPLICATE_ALIAS;
    *answer = "1";
    return 0;
  }
  std::shared_ptr<MciDevice> device = Find(cmd.device);
  if (!device) return MCIERR_INVALID_DEVICE_NAME;
  switch (cmd.verb) {
    case MciCommand::Verb::kPlay:
      if (cmd.fromStart) {
        if (MCIERROR r = device->SeekToStart()) return r;
      }
      return device->Play(cmd.wait);
    case MciCommand::Verb::kStop:
      return device->Stop();
    case MciCommand::Verb::kStatus:
      *answer = MciDevice::ModeText(device->Mode());
      return 0;
    case MciCommand::Verb::kClose: {
      std::lock_guard<std::mutex> lock(gAliasMu);
      gAliases.erase(cmd.device);
    }
      device->Close();
      return 0;
    case MciCommand::Verb::kOpen:  // opened above
      break;
  }
  ZELORA_UNREACHABLE();
}

template <typename Char>
MCIERROR Answer(const std::basic_string<Char>& text, Char* buffer, UINT length) {
  if (!buffer || length == 0) return 0;
  if (text.size() >= length) {
    buffer[0] = 0;
    return MCIERR_PARAM_OVERFLOW;
  }
  std::copy(text.begin(), text.end(), buffer);
  buffer[text.size()] = 0;
  return 0;
}

}  // namespace

MCIERROR mciSendStringW(LPCWSTR command, LPWSTR returnString, UINT returnLength, HWND) {
  if (returnString && returnLength) returnString[0] = 0;
  if (!command) return MCIERR_MISSING_COMMAND_STRING;
  std::string answer;
  MCIERROR r = Run(command, &answer);
  if (r) return r;
  return Answer(zelora::win::Utf8ToWide(answer), returnString, returnLength);
}

MCIERROR mciSendStringA(LPCSTR command, LPSTR returnString, UINT returnLength, HWND) {
  if (returnString && returnLength) returnString[0] = 0;
  if (!command) return MCIERR_MISSING_COMMAND_STRING;
  std::string answer;
  MCIERROR r = Run(zelora::win::AnsiToWide(command), &answer);
  if (r) return r;
  return Answer(answer, returnString, returnLength);
}

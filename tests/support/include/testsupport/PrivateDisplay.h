// An X server of a test's own (Xvfb) on a display number it chooses and reports. It is told not to reset when its
// last client leaves (a program connecting during that reset would be refused), and it ends with the object, or
// at Stop. Number() is empty when Xvfb is not installed or did not start.
#pragma once

#include <signal.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "testsupport/StandIn.h"
#include "testsupport/Support.h"

namespace zelora::desktop {

class PrivateDisplay {
 public:
  explicit PrivateDisplay(const std::string& screen = "800x600x24") {
    const std::string xvfb = zelora::test::FindProgram("Xvfb");
    int fds[2];
    if (xvfb.empty() || pipe(fds) != 0) return;
    server_ = std::make_unique<StandIn>(std::vector<std::string>{xvfb, "-displayfd", std::to_string(fds[1]), "-screen",
                                                                 "0", screen, "-nolisten", "tcp", "-noreset"});
    close(fds[1]);
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number_ += c;
    close(fds[0]);
  }

  // The display's number: DISPLAY is ":" and the number.
  const std::string& Number() const { return number_; }
  // Ends the server and waits for it.
  void Stop() {
    if (!server_) return;
    kill(server_->pid(), SIGTERM);
    server_->Wait(5000);
    server_.reset();
  }

 private:
  std::unique_ptr<StandIn> server_;
  std::string number_;
};

}  // namespace zelora::desktop

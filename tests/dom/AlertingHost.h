// A script host for tests that keeps the texts its pages' scripts alert, in order.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ScriptHostImpl.h"

namespace zelora::html {

struct AlertingHost {
  AlertingHost() {
    ScriptHost::Callbacks callbacks;
    callbacks.record = [this](Document*, std::u16string kind, std::u16string text) {
      if (kind == u"alert") alerts.push_back(std::move(text));
    };
    host = ScriptHost::Create(ScriptLimits{}, callbacks);
  }
  AlertingHost(const AlertingHost&) = delete;
  AlertingHost& operator=(const AlertingHost&) = delete;

  std::vector<std::u16string> alerts;
  std::shared_ptr<ScriptHost> host;
};

}  // namespace zelora::html

// CDomLiveness: the token a document model hands its faces (document, node and selector faces), which the host
// may hold after the browser core has deleted the model (every rebuild of the page does). While the model lives
// the token names it; once it is gone a face answers E_FAIL instead of reaching freed memory, and reports
// Error DAXERR_NoDocument through the model's browser core as long as that core lives.
#pragma once

#include <memory>

class CZelDom;
class ICollectorServices;

class CDomLiveness {
 public:
  CDomLiveness(CZelDom* dom, std::shared_ptr<ICollectorServices*> core) : dom_(dom), core_(std::move(core)) {}

  // The model; null once it is gone.
  CZelDom* GetDom() const { return dom_; }
  // True while the model lives; once it is gone, raises Error DAXERR_NoDocument through the core while the
  // core lives and answers false.
  bool Check() const;

  // Held by the model: the token expires when the model goes, however it goes (a constructor that throws too).
  class Holder {
   public:
    Holder(CZelDom* dom, std::shared_ptr<ICollectorServices*> core)
        : token_(std::make_shared<CDomLiveness>(dom, std::move(core))) {}
    Holder(const Holder&) = delete;
    Holder& operator=(const Holder&) = delete;
    ~Holder() { Expire(); }
    void Expire() { token_->dom_ = nullptr; }
    const std::shared_ptr<CDomLiveness>& Token() const { return token_; }

   private:
    std::shared_ptr<CDomLiveness> token_;
  };

 private:
  CZelDom* dom_;
  std::shared_ptr<ICollectorServices*> core_;  // names the core while it lives, null after
};

// A face's check before it reaches its model: true without a token (a position that belongs to no model).
inline bool IsModelAlive(const std::shared_ptr<CDomLiveness>& token) { return !token || token->Check(); }

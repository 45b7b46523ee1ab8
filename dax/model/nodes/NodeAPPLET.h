// CNodeAPPLET: a Java applet, announced with its alternative text, else its title or code. Activating it hands
// the keyboard to the applet's own window so that the desktop reader can read it (HandOverFocus, shared with
// OBJECT).
#pragma once

#include "dax/model/NodeObject.h"

class CNodeAPPLET : public CNodeObject {
 public:
  explicit CNodeAPPLET(CNodeSelector* selector);

  void Activate(DAXKEY_COMBO keys) override;
  CNodeAttributes GetAttributes() override;
  long IsActivateable(DAXKEY_COMBO keys) override;
  bool IsRenderable() override;
  CDaxString Render() override;

  // OBJECT_ACTIVATION_STYLE as it stands: non-zero means the embedded object can be activated.
  static long ActivationStyle(const CNodeObject& node);
  // The hand-over to an embedded object's window: focus to the object's accessible object when the page
  // offers one, then the host is told (SpeakEmbedded) with the window found, or none.
  static void HandOverFocus(CNodeObject& node);
  // The alternative text of an APPLET or OBJECT: the "alt" attribute (true), else the inner markup (true when
  // there is some), else false.
  static bool ReadAlternative(const CNodeSelector& selector, CDaxString& alt);

 private:
  bool Setting(long setting) const;

  bool hasAlt_ = false;
  CDaxString alt_;
  CDaxString name_;
};

// CNodeFORM: the element node class of FORM. A form is announced at its start and its end with its number; a
// form without a submit button of its own is activateable, and activating it runs the page's submit check
// and then submits it. The class also answers the form questions the controls share: the FORM of a control,
// whether a form owns a control, and a control's number among its form's controls.
#pragma once

#include "dax/model/NodeObject.h"

class CNodeFORM : public CNodeObject {
 public:
  explicit CNodeFORM(CNodeSelector* selector);

  void Activate(DAXKEY_COMBO keys) override;
  CNodeAttributes GetPhraseAttributes(DAXCTX context, long phrase) override;
  CNodeAttributes GetAttributes() override;
  long GetRenderableCount(DAXCTX context) override;
  long IsActivateable(DAXKEY_COMBO keys) override;
  bool IsRenderable() override { return selector_->IsVisible(); }
  CDaxString RenderPhrase(DAXCTX context, long phrase) override;
  CDaxString Render() override;
  CDaxString WhereAmIPart(long terse, long first) override;

  // Whether a BUTTON or INPUT of type "submit" belongs to the form.
  static bool HasSubmitButton(const CNodeSelector& form);
  // The form's 1-based number among the page's forms in document order, and their number.
  static void FormIndex(const CNodeSelector& form, long& index, long& count);
  // The FORM of a BUTTON, INPUT, SELECT or TEXTAREA; throws CDomException (file and line) when it has none.
  static CNodeSelector GetFormOf(const CNodeSelector& control);
  static bool ContainsControl(const CNodeSelector& form, const CNodeSelector& control);
  // The control's 1-based number among the form's controls in document order (the count plus one when it is
  // none of them), and their number: its BUTTON, SELECT and TEXTAREA elements and its renderable INPUTs.
  static void ControlPosition(const CNodeSelector& form, const CNodeSelector& control, long& position, long& count);

 private:
  bool hasSubmitButton_ = false;
};

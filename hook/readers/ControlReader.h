// CControlReader: the sentence spoken about one accessible object of a standard control: its name, role,
// value, shortcut and states in an order set by its role, with the special cases of a few windows and
// programs. It composes text only. It keeps a reference to the object, which must outlive it.
#pragma once

#include <initializer_list>
#include <optional>

#include "Accessible.h"
#include "WideString.h"

class CControlReader {
 public:
  explicit CControlReader(const CAccessible& object) : object_(object) {}
  CControlReader(const CControlReader&) = delete;
  CControlReader& operator=(const CControlReader&) = delete;
  virtual ~CControlReader() = default;

  // The description (empty when the object has nothing to say).
  void Describe(CWideString& text) const;
  CWideString Describe() const {
    CWideString text;
    Describe(text);
    return text;
  }

  // Whether this process runs the old volume control (its branches are tested through ForceOldVolumeControl).
  static bool IsOldVolumeControl();
  // Tests only: answer `forced` instead of looking at the process (nullopt looks again).
  static void ForceOldVolumeControl(std::optional<bool> forced);

  // Whether the static or editable text just below the control names the control.
  bool IsNameInTextBelow() const;
  // The static text `distance` pixels above the control's top edge, at a quarter of its width; else empty.
  CAccessible GetLabelAbove(int distance) const;
  // The static or editable text 10 pixels below the control's bottom edge, at a quarter of its width; else empty.
  CAccessible GetTextBelow() const;

 private:
  CWideString Compose() const;
  CWideString MenuItem(long state) const;
  CWideString OutlineItem(long state) const;
  CWideString Text(long role, long state) const;
  CWideString ComboValue() const;
  CWideString VolumeLabel() const;
  bool IsPassword(long role, long state) const;
  // The object at a quarter of the control's width and height y, when its role is one of `roles`.
  CAccessible ObjectAt(int y, std::initializer_list<long> roles) const;
  static CWideString UnavailableWrap(const CWideString& text, long state);

  const CAccessible& object_;
};

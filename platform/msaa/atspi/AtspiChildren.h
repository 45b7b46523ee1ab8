// The children of the mirrored program's containers as the mirror shows them: in reading order
// (ReadingOrder.h). A container's children and their places are asked for once while the program tells of
// nothing and for a moment at most, so that a walk of the hook library, which asks at every step, costs one call
// per child and not one per step.
#pragma once

#include <atspi/atspi.h>

#include <map>
#include <vector>

namespace zelora::msaa::atspi {

class AtspiChildren {
 public:
  // How long a container's children are taken as known without the program telling of anything.
  static constexpr gint64 kKnownUs = 500 * 1000;

  AtspiChildren() = default;
  ~AtspiChildren();
  AtspiChildren(const AtspiChildren&) = delete;
  AtspiChildren& operator=(const AtspiChildren&) = delete;

  // The children of `parent`, in reading order (held here until forgotten).
  const std::vector<AtspiAccessible*>& Of(AtspiAccessible* parent);
  // The child's place among them, or -1.
  int IndexOf(AtspiAccessible* parent, AtspiAccessible* child);
  // Forgets every container's children: the program has told of something.
  void Forget();

 private:
  struct Known {
    std::vector<AtspiAccessible*> children;  // referenced
    gint64 at = 0;
  };
  void Drop(Known& known);

  std::map<AtspiAccessible*, Known> known_;  // by container, referenced
};

}  // namespace zelora::msaa::atspi

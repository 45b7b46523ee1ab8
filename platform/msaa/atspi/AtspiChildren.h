// The children of the mirrored program's containers as the mirror shows them: in reading order
// (ReadingOrder.h). A container's children and their places are asked for once while the program tells of
// nothing and for a moment at most, so that a walk of the hook library, which asks at every step, costs one call
// per child and not one per step. A container of more than kMaxPlacedChildren keeps the toolkit's order and is
// asked for the one child a step needs.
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

  int Count(AtspiAccessible* parent);
  // The child at a place (a new reference), or null.
  AtspiAccessible* At(AtspiAccessible* parent, int index);
  // The child's place among its parent's children, or -1.
  int IndexOf(AtspiAccessible* parent, AtspiAccessible* child);
  // Forgets every container's children: the program has told of something.
  void Forget();

 private:
  struct Known {
    int count = 0;
    std::vector<AtspiAccessible*> children;  // in reading order, referenced; empty for a large container
    gint64 at = 0;
  };
  Known& Of(AtspiAccessible* parent);
  static void Drop(Known& known);

  std::map<AtspiAccessible*, Known> known_;  // by container, referenced
};

}  // namespace zelora::msaa::atspi

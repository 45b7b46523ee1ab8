// The per-event catch: a step of an event's processing or of the key decision that raises one of the library's
// own exceptions or an ordinary error ends that event only. Out of memory and foreign exceptions are faults of
// the library in this process: they go on to the hook's entry, which disables the hooks here.
#pragma once

#include <exception>
#include <new>

#include "ComError.h"
#include "TovException.h"

// Runs the step; false when it ended with a caught exception.
template <class Step>
bool RunEventStep(Step&& step) {
  try {
    step();
    return true;
  } catch (const CTovException&) {
  } catch (const CComError&) {
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception&) {
  }
  return false;
}

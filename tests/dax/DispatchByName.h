// Calling a face's members through IDispatch by name, as page script and the host's late binding do.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "com/com.h"
#include "com/variant.h"

namespace zelora::test::dax {

// Invokes the member `name` (DISPATCH_METHOD, DISPATCH_PROPERTYGET or DISPATCH_PROPERTYPUT) with the
// arguments in declaration order; the name must bind.
inline HRESULT CallByName(IDispatch* d, const char16_t* name, WORD flags, std::vector<com::ComVariant> args = {},
                          com::ComVariant* result = nullptr) {
  LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
  DISPID id = DISPID_UNKNOWN;
  const HRESULT bound = d->GetIDsOfNames(IID_NULL, names, 1, 0, &id);
  EXPECT_EQ(bound, S_OK) << com::BstrToUtf8(const_cast<BSTR>(name));
  if (FAILED(bound)) return bound;
  std::vector<VARIANT> rg(args.rbegin(), args.rend());
  DISPID put = DISPID_PROPERTYPUT;
  const bool isPut = flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF);
  DISPPARAMS p{rg.data(), isPut ? &put : nullptr, static_cast<UINT>(rg.size()), isPut ? 1u : 0u};
  com::ComVariant ignored;
  return d->Invoke(id, IID_NULL, 0, flags, &p, result ? result : &ignored, nullptr, nullptr);
}

}  // namespace zelora::test::dax

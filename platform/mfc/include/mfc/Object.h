// The root of the class library: objects with run-time classes, and the library's export mark.
#pragma once

#include "win/types.h"

#define ZELMFC_API __attribute__((visibility("default")))

class CObject;

// What the library knows of a class at run time: its name, its base and how to make one.
struct ZELMFC_API CRuntimeClass {
  const char* m_lpszClassName;
  int m_nObjectSize;
  const CRuntimeClass* m_pBaseClass;
  CObject* (*m_pfnCreateObject)();

  CObject* CreateObject() const { return m_pfnCreateObject ? m_pfnCreateObject() : nullptr; }
  bool IsDerivedFrom(const CRuntimeClass* base) const;
};

class ZELMFC_API CObject {
 public:
  virtual ~CObject() = default;
  virtual const CRuntimeClass* GetRuntimeClass() const;
  bool IsKindOf(const CRuntimeClass* cls) const { return GetRuntimeClass()->IsDerivedFrom(cls); }
  static const CRuntimeClass classCObject;

 protected:
  CObject() = default;
};

#define RUNTIME_CLASS(name) (&name::class##name)

#define DECLARE_DYNAMIC(name)                           \
 public:                                                \
  static const CRuntimeClass class##name;               \
  const CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(name) \
  DECLARE_DYNAMIC(name)         \
  static CObject* CreateObject();

#define IMPLEMENT_DYNAMIC(name, base)                                                                \
  const CRuntimeClass name::class##name = {#name, sizeof(name), RUNTIME_CLASS(base), nullptr};      \
  const CRuntimeClass* name::GetRuntimeClass() const { return RUNTIME_CLASS(name); }

#define IMPLEMENT_DYNCREATE(name, base)                                                              \
  CObject* name::CreateObject() { return new name; }                                                 \
  const CRuntimeClass name::class##name = {#name, sizeof(name), RUNTIME_CLASS(base), &name::CreateObject}; \
  const CRuntimeClass* name::GetRuntimeClass() const { return RUNTIME_CLASS(name); }

#define DYNAMIC_DOWNCAST(name, object) \
  ((object) && (object)->IsKindOf(RUNTIME_CLASS(name)) ? static_cast<name*>(object) : nullptr)

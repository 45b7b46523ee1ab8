// CZELRegistry: the browser's numbered settings as the hook library reads and writes them (straight from the
// registry, each read afresh), the excluded applications, and the debug switches of hook installation.
#pragma once

#include <array>
#include <memory>
#include <mutex>

#include "WideString.h"

class CZELRegistry {
 public:
  static constexpr int kExcludedMax = 100;
  static constexpr const char16_t* kRoot = u"Software\\Orv\\Zelora 3.04";

  CZELRegistry() = default;
  // Destroying any accessor empties the process's excluded-applications cache.
  virtual ~CZELRegistry();

  static int GetInt(const char16_t* number, int defaultValue);
  static bool GetBool(const char16_t* number, bool defaultValue);
  static bool SetInt(const char16_t* number, int value);
  static bool SetBool(const char16_t* number, bool value);
  static CWideString GetString(const char16_t* number);

  static bool GetBool1() { return GetBool(u"1", /*defaultValue=*/false); }
  static bool GetBool18() { return GetBool(u"18", /*defaultValue=*/true); }
  static bool GetBool19() { return GetBool(u"19", /*defaultValue=*/true); }
  static bool GetBool20() { return GetBool(u"20", /*defaultValue=*/false); }
  static int GetInt6() { return GetInt(u"6", 1); }
  static int GetInt3() { return GetInt(u"3", 0); }
  static int GetInt114() { return GetInt(u"114", 0); }
  static CWideString GetString0();
  static bool SetBool86(bool v) { return SetBool(u"86", v); }
  static bool SetBool87(bool v) { return SetBool(u"87", v); }
  static bool SetBool88(bool v) { return SetBool(u"88", v); }
  static bool SaveInt114() { return SetInt(u"114", GetInt3()); }

  // Reloads the excluded applications and the kept STRING 0 (at attach).
  static void LoadCache();
  static bool IsExcludedApp(const CWideString& title);
  static void LoadExcludedApps();
  static bool AddExcludedApp(const CWideString& title);
  static bool RemoveExcludedApp(const CWideString& title);
  static void ClearCache();

 private:
  struct Cache {
    std::array<CWideString, kExcludedMax> apps;
  };
  // The cache is a snapshot replaced whole, so a look-up never sees a reload half done.
  static std::shared_ptr<const Cache> Snapshot();
  static std::mutex s_lock;
  static std::shared_ptr<const Cache> s_cache;
  static CWideString s_string0;
};

// A debug switch: the key "Software\Orv\Zelora 3.04\<name>" exists and its default value holds more than one
// byte.
bool IsDebugSwitchSet(const char16_t* name);

// The component's library OrvDax.so as an in-process server: its ten classes in registration order, the
// registration script of each, the two safe-for-scripting categories of CoDaxBrowser, the type library the
// module serves itself, and the standard exports.
#include <string>

#include "com/server.h"
#include "dax/com/CoDaxBrowser.h"
#include "dax/com/CoDaxDocument.h"
#include "dax/com/CoDaxDocumentSummary.h"
#include "dax/com/CoDaxFormSubmission.h"
#include "dax/com/CoDaxNode.h"
#include "dax/com/CoDaxNodeOrdinal.h"
#include "dax/com/CoDaxNodeSelector.h"
#include "dax/com/CoDaxPacket.h"
#include "dax/com/CoDaxPacketAttributes.h"
#include "dax/com/CoDaxPacketCollection.h"
#include "dax/com/DaxModuleLock.h"
#include "dax/com/OrvDaxTypeLib.h"

using namespace zelora::com;

namespace {

// The registration script of one class (scripts 101 to 110 share this layout): the version-dependent ProgID
// "ORVDAX.<class>.1", the version-independent one with its CurVer, and the class key with the server's path,
// the apartment threading model and the type library. The description is the class name and " Class".
std::string RegistryScript(const std::string& name) {
  const std::string progId = "ORVDAX." + name;
  const std::string text = "\"" + name + " Class\"";
  return "key   HKCR\\" + progId + ".1 = " + text + "\n" +
         "key   HKCR\\" + progId + ".1\\CLSID = \"%CLSID%\"\n" +
         "key   HKCR\\" + progId + " = " + text + "\n" +
         "key   HKCR\\" + progId + "\\CLSID = \"%CLSID%\"\n" +
         "key   HKCR\\" + progId + "\\CurVer = \"" + progId + ".1\"\n" +
         "keep  HKCR\\CLSID\n" +
         "fresh HKCR\\CLSID\\%CLSID% = " + text + "\n" +
         "key   HKCR\\CLSID\\%CLSID%\\ProgID = \"" + progId + ".1\"\n" +
         "key   HKCR\\CLSID\\%CLSID%\\VersionIndependentProgID = \"" + progId + "\"\n" +
         "fresh HKCR\\CLSID\\%CLSID%\\Programmable\n" +
         "key   HKCR\\CLSID\\%CLSID%\\InprocServer32 = \"%MODULE%\"\n" +
         "value HKCR\\CLSID\\%CLSID%\\InprocServer32 [ThreadingModel] = \"Apartment\"\n" +
         "key   HKCR\\CLSID\\%CLSID%\\TypeLib = \"%LIBID%\"\n";
}

template <class T>
ClassEntry Entry(REFCLSID clsid, const char* name, std::vector<CATID> categories = {}) {
  return ServerClass<T>(clsid, RegistryScript(name), std::move(categories));
}

// The module's one server object.
struct OrvDaxModule {
  static ServerModule& The();
};

ServerModule& OrvDaxModule::The() {
  static ServerModule module(
      {
          Entry<CoDaxPacket>(CLSID_CoDaxPacket, "CoDaxPacket"),                              // script 101
          Entry<CoDaxPacketAttributes>(CLSID_CoDaxPacketAttributes, "CoDaxPacketAttributes"),  // 102
          Entry<CoDaxPacketCollection>(CLSID_CoDaxPacketCollection, "CoDaxPacketCollection"),  // 103
          Entry<CoDaxDocumentSummary>(CLSID_CoDaxDocumentSummary, "CoDaxDocumentSummary"),     // 104
          Entry<CoDaxNode>(CLSID_CoDaxNode, "CoDaxNode"),                                      // 105
          Entry<CoDaxNodeSelector>(CLSID_CoDaxNodeSelector, "CoDaxNodeSelector"),              // 106
          Entry<CoDaxNodeOrdinal>(CLSID_CoDaxNodeOrdinal, "CoDaxNodeOrdinal"),                 // 107
          Entry<CoDaxDocument>(CLSID_CoDaxDocument, "CoDaxDocument"),                          // 108
          Entry<CoDaxBrowser>(CLSID_CoDaxBrowser, "CoDaxBrowser",                              // 109
                              {CATID_SafeForScripting, CATID_SafeForInitializing}),
          Entry<CoDaxFormSubmission>(CLSID_CoDaxFormSubmission, "CoDaxFormSubmission"),        // 110
      },
      &OrvDaxTypeLib);
  return module;
}

// Every object of the component counts as a lock of this module from the moment the library is loaded.
[[maybe_unused]] const bool g_attached = (CDaxModuleLock::Attach(&OrvDaxModule::The()), true);

}  // namespace

ZELORA_SERVER_EXPORTS(OrvDaxModule::The());

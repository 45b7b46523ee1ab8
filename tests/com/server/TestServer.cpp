// The COM layer's test server library: a dual interface described by tables, an event source, two
// registered classes with ProgIDs and categories, and the standard exports.
#include "TestServer.h"

#include "com/connection.h"
#include "com/server.h"
#include "com/typeinfo.h"

using namespace zelora::com;

namespace {

struct GadgetModule {
  static ServerModule& The();
};

const TypeLibrary& GadgetLib() {
  using namespace tlb;
  static const TypeLibrary lib(
      Library(LIBID_ZelTestLib, "ZelTestLib", 1, 0)
          .Lcid(0x0409)
          .Help("Zelora Test 1.0 Type Library")
          .Add(Coclass(CLSID_Gadget, "Gadget").Help("Gadget Class").Default("IGadget").DefaultSource("DGadgetEvents"))
          .Add(Dual<IGadget>("IGadget").Help("IGadget Interface").Members({
              Prop(1, "Size", &IGadget::get_Size, &IGadget::put_Size).Help("property Size"),
              Prop(2, "Label", &IGadget::get_Label, &IGadget::put_Label).Help("property Label"),
              Method(3, "Multiply", &IGadget::Multiply, {"[in] a", "[in] b", "[out,retval] product"})
                  .Help("method Multiply"),
              Prop(4, "Setting", &IGadget::get_Setting, &IGadget::put_Setting, {"[in] key"}).Help("property Setting"),
              Method(5, "Internal", &IGadget::Internal, {"[out,retval] value"}).Hidden(),
              Method(6, "Fire", &IGadget::Fire, {"[in] what"}).Help("method Fire"),
              Method(7, "Paint", &IGadget::Paint, {"[in] color", "[out,retval] done"}).Help("method Paint"),
          }))
          .Add(Enum<GADGET_COLOR>("GADGET_COLOR", {{"GADGET_RED", 1}, {"GADGET_GREEN", 2}, {"GADGET_BLUE", 3}}))
          .Add(Dispinterface(DIID_DGadgetEvents, "DGadgetEvents").Members({
              DispMethod(DISPID_GADGET_CHANGED, "Changed", {Arg<LONG>("[in] what"), Arg<BSTR>("[in] label")}),
          }))
          .Add(Coclass(CLSID_Trinket, "Trinket").Help("Trinket Class").Default("IGadget")));
  return lib;
}

class Gadget : public Implements<Dispatch<IGadget, GadgetLib>, ConnectionPointContainerImpl> {
 public:
  Gadget() { AddConnectionPoint(&events_); }

  HRESULT STDMETHODCALLTYPE get_Size(LONG* v) override {
    *v = size_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Size(LONG v) override {
    if (v < 0) return E_INVALIDARG;
    size_ = v;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Label(BSTR* v) override { return label_.CopyTo(v); }
  HRESULT STDMETHODCALLTYPE put_Label(BSTR v) override {
    label_ = ComBstr(BstrView(v));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Multiply(LONG a, LONG b, LONG* product) override {
    *product = a * b;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Setting(LONG key, BSTR* v) override {
    if (key < 1 || key > 3) return E_INVALIDARG;
    return settings_[key - 1].CopyTo(v);
  }
  HRESULT STDMETHODCALLTYPE put_Setting(LONG key, BSTR v) override {
    if (key < 1 || key > 3) return E_INVALIDARG;
    settings_[key - 1] = ComBstr(BstrView(v));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Internal(LONG* v) override {
    *v = kGadgetInternal;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Fire(LONG what) override {
    events_.FireEvent(DISPID_GADGET_CHANGED, {ComVariant(what), ComVariant(label_.View())});
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Paint(GADGET_COLOR color, VARIANT_BOOL* done) override {
    *done = color == GADGET_GREEN ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }

 private:
  ModuleLock lock_{GadgetModule::The()};
  ConnectionPoint events_{Identity(), DIID_DGadgetEvents};
  LONG size_ = 0;
  ComBstr label_{u"gadget"};
  ComBstr settings_[3] = {ComBstr(u"one"), ComBstr(u"two"), ComBstr(u"three")};
};

// A second class: the same interface, but it refuses aggregation.
class Trinket : public Gadget {
 public:
  static constexpr bool kAggregatable = false;
};

const char kGadgetScript[] = R"(# Gadget: two ProgIDs, the class key and its server.
key   HKCR\ZelTest.Gadget.1 = "Gadget Class"
key   HKCR\ZelTest.Gadget.1\CLSID = "%CLSID%"
key   HKCR\ZelTest.Gadget = "Gadget Class"
key   HKCR\ZelTest.Gadget\CLSID = "%CLSID%"
key   HKCR\ZelTest.Gadget\CurVer = "ZelTest.Gadget.1"
keep  HKCR\CLSID
fresh HKCR\CLSID\%CLSID% = "Gadget Class"
key   HKCR\CLSID\%CLSID%\ProgID = "ZelTest.Gadget.1"
key   HKCR\CLSID\%CLSID%\VersionIndependentProgID = "ZelTest.Gadget"
fresh HKCR\CLSID\%CLSID%\Programmable
key   HKCR\CLSID\%CLSID%\InprocServer32 = "%MODULE%"
value HKCR\CLSID\%CLSID%\InprocServer32 [ThreadingModel] = "Apartment"
key   HKCR\CLSID\%CLSID%\TypeLib = "%LIBID%"
)";

const char kTrinketScript[] = R"(key   HKCR\ZelTest.Trinket.1 = "Trinket Class"
key   HKCR\ZelTest.Trinket.1\CLSID = "%CLSID%"
keep  HKCR\CLSID
fresh HKCR\CLSID\%CLSID% = "Trinket Class"
key   HKCR\CLSID\%CLSID%\ProgID = "ZelTest.Trinket.1"
key   HKCR\CLSID\%CLSID%\InprocServer32 = "%MODULE%"
value HKCR\CLSID\%CLSID%\InprocServer32 [ThreadingModel] = "Apartment"
)";

ServerModule& GadgetModule::The() {
  static ServerModule module(
      {
          ServerClass<Gadget>(CLSID_Gadget, kGadgetScript, {CATID_SafeForScripting, CATID_SafeForInitializing}),
          ServerClass<Trinket>(CLSID_Trinket, kTrinketScript),
      },
      &GadgetLib);
  return module;
}

}  // namespace

ZELORA_SERVER_EXPORTS(GadgetModule::The());

// For the tests: the module's lock count.
extern "C" ZELORA_API LONG ZelTestServerLocks() { return GadgetModule::The().LockCount(); }

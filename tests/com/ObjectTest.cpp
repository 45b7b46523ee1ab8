// Object helpers and smart wrappers: identity, reference counts, interface chains, creation, aggregation.
#include <gtest/gtest.h>

#include "testsupport/TestInterfaces.h"

using namespace zelora::com;
using zelora::test::Counted;
using zelora::test::LiveObjects;
using zelora::test::NoDispatch;

namespace {

class Thing : public Implements<ITestA, NoDispatch<ITestB2>>, Counted {
 public:
  explicit Thing(LONG a = 1) : a_(a) {}
  HRESULT STDMETHODCALLTYPE GetA(LONG* v) override {
    *v = a_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetB(LONG* v) override {
    *v = 2;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetB2(LONG* v) override {
    *v = 3;
    return S_OK;
  }
  static inline int finalReleases = 0;

 protected:
  void FinalRelease() override { ++finalReleases; }
  ~Thing() override {
    // A destructor that takes and drops a reference must not delete the object again.
    AddRef();
    Release();
  }

 private:
  LONG a_;
};

class FailingThing : public Implements<ITestA>, Counted {
 public:
  HRESULT FinalConstruct() override { return E_ACCESSDENIED; }
  HRESULT STDMETHODCALLTYPE GetA(LONG*) override { return E_FAIL; }
};

class Solitary : public Implements<ITestA>, Counted {
 public:
  static constexpr bool kAggregatable = false;
  HRESULT STDMETHODCALLTYPE GetA(LONG*) override { return E_FAIL; }
};

class ComTest : public ::testing::Test {
 protected:
  void SetUp() override { startLive_ = LiveObjects(); }
  void TearDown() override { EXPECT_EQ(LiveObjects(), startLive_) << "objects leaked"; }
  int startLive_ = 0;
};

TEST_F(ComTest, IdentityIsTheSameWhicheverInterfaceIsAsked) {
  ComPtr<Thing> thing = Make<Thing>();
  ASSERT_TRUE(thing);
  IUnknown* identity = nullptr;
  ASSERT_EQ(thing->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)), S_OK);
  for (const GUID* iid : {&IID_ITestA, &IID_ITestB, &IID_ITestB2, &IID_IDispatch, &IID_IUnknown}) {
    ComPtr<IUnknown> itf;
    ASSERT_EQ(thing->QueryInterface(*iid, itf.OutVoid()), S_OK) << GuidToString(*iid);
    ComPtr<IUnknown> again;
    ASSERT_EQ(itf->QueryInterface(IID_IUnknown, again.OutVoid()), S_OK);
    EXPECT_EQ(again.Get(), identity) << GuidToString(*iid);
  }
  identity->Release();
}

TEST_F(ComTest, InterfaceChainAnswersEveryLevelWithTheRightPointer) {
  ComPtr<Thing> thing = Make<Thing>();
  ComPtr<ITestB2> b2;
  ComPtr<ITestB> b;
  ComPtr<IDispatch> d;
  ASSERT_EQ(thing.As(&b2), S_OK);
  ASSERT_EQ(thing.As(&b), S_OK);
  ASSERT_EQ(thing.As(&d), S_OK);
  EXPECT_EQ(static_cast<ITestB*>(b2.Get()), b.Get());
  EXPECT_EQ(static_cast<IDispatch*>(b.Get()), d.Get());
  LONG v = 0;
  b->GetB(&v);
  EXPECT_EQ(v, 2);
  b2->GetB2(&v);
  EXPECT_EQ(v, 3);

  void* out = reinterpret_cast<void*>(0x1);
  EXPECT_EQ(thing->QueryInterface(IID_IStream, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(thing->QueryInterface(IID_ITestA, nullptr), E_POINTER);
}

TEST_F(ComTest, CountsFollowTheRulesAndTheLastReleaseDestroys) {
  int before = Thing::finalReleases;
  Thing* raw = nullptr;
  {
    ComPtr<Thing> thing = Make<Thing>(7);
    raw = thing.Get();
    EXPECT_EQ(raw->RefCount(), 1u);
    ComPtr<ITestA> a;
    thing.As(&a);
    EXPECT_EQ(raw->RefCount(), 2u);
    ComPtr<ITestA> copy = a;
    EXPECT_EQ(raw->RefCount(), 3u);
    ComPtr<ITestA> moved = std::move(copy);
    EXPECT_EQ(raw->RefCount(), 3u);
    EXPECT_FALSE(copy);
    moved = moved.Get();  // self-assignment keeps the reference
    EXPECT_EQ(raw->RefCount(), 3u);
    moved = nullptr;
    EXPECT_EQ(raw->RefCount(), 2u);
    ITestA* detached = a.Detach();
    EXPECT_EQ(raw->RefCount(), 2u);
    ComPtr<ITestA> adopted = ComPtr<ITestA>::Adopt(detached);
    EXPECT_EQ(raw->RefCount(), 2u);
    ComPtr<ITestA> fromRaw(detached);
    EXPECT_EQ(raw->RefCount(), 3u);
    ITestA* out = nullptr;
    fromRaw.CopyTo(&out);
    EXPECT_EQ(raw->RefCount(), 4u);
    EXPECT_EQ(out->Release(), 3u);
    ASSERT_EQ(thing->QueryInterface(IID_ITestA, fromRaw.OutVoid()), S_OK);  // Out() releases the old pointer
    EXPECT_EQ(raw->RefCount(), 3u);
    EXPECT_EQ(Thing::finalReleases, before);
  }
  EXPECT_EQ(Thing::finalReleases, before + 1);
}

TEST_F(ComTest, FailedConstructionDestroysAndReportsTheFailure) {
  ComPtr<FailingThing> p;
  EXPECT_EQ(MakeObject(&p), E_ACCESSDENIED);
  EXPECT_FALSE(p);
  void* out = reinterpret_cast<void*>(0x1);
  EXPECT_EQ(CreateInstanceOf<FailingThing>(nullptr, IID_ITestA, &out), E_ACCESSDENIED);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(CreateInstanceOf<Thing>(nullptr, IID_IStream, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
}

// An outer object that aggregates a Thing and exposes its ITestB2 as its own.
class Outer : public Implements<ITestA>, Counted {
 public:
  HRESULT FinalConstruct() override {
    return CreateInstanceOf<Thing>(Identity(), IID_IUnknown, inner_.OutVoid());
  }
  HRESULT STDMETHODCALLTYPE GetA(LONG* v) override {
    *v = 100;
    return S_OK;
  }
  IUnknown* Inner() { return inner_.Get(); }

 protected:
  HRESULT QueryExtraInterface(REFIID iid, void** ppv) override {
    if (iid == IID_ITestB || iid == IID_ITestB2 || iid == IID_IDispatch) return inner_->QueryInterface(iid, ppv);
    return Implements::QueryExtraInterface(iid, ppv);
  }

 private:
  ComPtr<IUnknown> inner_;
};

TEST_F(ComTest, AggregatedObjectDelegatesIdentityAndCountsToTheOuter) {
  ComPtr<Outer> outer = Make<Outer>();
  ASSERT_TRUE(outer);
  ComPtr<ITestB2> b2;
  ASSERT_EQ(outer.As(&b2), S_OK);
  // Identity through the inner object's interface is the outer's.
  EXPECT_TRUE(b2.IsSameObject(outer->Identity()));
  ComPtr<IUnknown> viaInner;
  b2->QueryInterface(IID_IUnknown, viaInner.OutVoid());
  EXPECT_EQ(viaInner.Get(), outer->Identity());
  // Back from the inner to the outer's own interface.
  ComPtr<ITestA> a;
  ASSERT_EQ(b2.As(&a), S_OK);
  LONG v = 0;
  a->GetA(&v);
  EXPECT_EQ(v, 100);
  // References taken through the inner interface count on the outer object.
  ULONG outerCount = outer->RefCount();
  b2->AddRef();
  EXPECT_EQ(outer->RefCount(), outerCount + 1);
  b2->Release();
  // The non-delegating IUnknown answers itself for IID_IUnknown.
  ComPtr<IUnknown> innerSelf;
  outer->Inner()->QueryInterface(IID_IUnknown, innerSelf.OutVoid());
  EXPECT_EQ(innerSelf.Get(), outer->Inner());
}

TEST_F(ComTest, AggregationRulesAreEnforced) {
  ComPtr<Thing> outer = Make<Thing>();
  void* out = reinterpret_cast<void*>(0x1);
  EXPECT_EQ(CreateInstanceOf<Thing>(outer->Identity(), IID_ITestA, &out), CLASS_E_NOAGGREGATION);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(CreateInstanceOf<Solitary>(outer->Identity(), IID_IUnknown, &out), CLASS_E_NOAGGREGATION);
  EXPECT_EQ(CreateInstanceOf<Thing>(nullptr, IID_ITestA, nullptr), E_POINTER);
}

TEST_F(ComTest, BstrWrapperOwnsOneCopy) {
  const char16_t raw[] = {u'a', 0, u'b'};
  ComBstr a = ComBstr::Adopt(SysAllocStringLen(raw, 3));
  ComBstr b = a;
  EXPECT_NE(a.Get(), b.Get());
  EXPECT_EQ(b.Length(), 3u);  // the embedded null survives a copy
  EXPECT_TRUE(a == b);
  b.Append(u"cd");
  EXPECT_EQ(b.View(), std::u16string_view(u"a\0bcd", 5));
  BSTR out = nullptr;
  ASSERT_EQ(a.CopyTo(&out), S_OK);
  EXPECT_NE(out, a.Get());
  SysFreeString(out);
  ComBstr empty;
  EXPECT_EQ(empty.Length(), 0u);
  EXPECT_TRUE(empty == u"");
  EXPECT_EQ(ComBstr::FromUtf8("Grüße").View(), u"Grüße");
  EXPECT_EQ(ComBstr(u"x").ToUtf8(), "x");
}

TEST_F(ComTest, VariantWrapperHoldsOneReference) {
  ComPtr<Thing> thing = Make<Thing>();
  ComPtr<IDispatch> disp;
  thing.As(&disp);
  ULONG base = thing->RefCount();
  {
    ComVariant v(disp.Get());
    EXPECT_EQ(v.vt, VT_DISPATCH);
    EXPECT_EQ(thing->RefCount(), base + 1);
    ComVariant copy = v;
    EXPECT_EQ(thing->RefCount(), base + 2);
    ComVariant moved = std::move(copy);
    EXPECT_EQ(copy.vt, VT_EMPTY);
    EXPECT_EQ(thing->RefCount(), base + 2);
    VARIANT out;
    VariantInit(&out);
    moved.Detach(&out);
    EXPECT_EQ(moved.vt, VT_EMPTY);
    EXPECT_EQ(thing->RefCount(), base + 2);
    VariantClear(&out);
    EXPECT_EQ(thing->RefCount(), base + 1);
  }
  EXPECT_EQ(thing->RefCount(), base);
  ComVariant s(u"text");
  EXPECT_EQ(s.vt, VT_BSTR);
  EXPECT_EQ(BstrView(s.bstrVal), u"text");
  ComVariant n(42);
  EXPECT_EQ(n.vt, VT_I4);
  EXPECT_EQ(ComVariant(true).boolVal, VARIANT_TRUE);
}

TEST_F(ComTest, VariantEnumeratorWalksASnapshot) {
  ComPtr<Thing> thing = Make<Thing>();
  ComPtr<IDispatch> disp;
  thing.As(&disp);
  std::vector<ComVariant> items;
  items.emplace_back(1);
  items.emplace_back(disp.Get());
  items.emplace_back(u"three");
  ComPtr<IEnumVARIANT> e;
  ASSERT_EQ(CreateVariantEnumerator(std::move(items), e.Out()), S_OK);

  ComVariant got[2];
  ULONG fetched = 99;
  EXPECT_EQ(e->Next(2, got, &fetched), S_OK);
  EXPECT_EQ(fetched, 2u);
  EXPECT_EQ(got[0].lVal, 1);
  EXPECT_EQ(got[1].pdispVal, disp.Get());
  ComPtr<IEnumVARIANT> clone;
  ASSERT_EQ(e->Clone(clone.Out()), S_OK);
  got[0].Clear();
  got[1].Clear();
  EXPECT_EQ(e->Next(2, got, &fetched), S_FALSE);
  EXPECT_EQ(fetched, 1u);
  EXPECT_EQ(BstrView(got[0].bstrVal), u"three");
  EXPECT_EQ(e->Next(1, got + 1, nullptr), S_FALSE);
  EXPECT_EQ(e->Next(2, got, nullptr), E_POINTER);
  // The clone kept its own position.
  ComVariant third;
  EXPECT_EQ(clone->Next(1, &third, nullptr), S_OK);
  EXPECT_EQ(third.vt, VT_BSTR);
  EXPECT_EQ(e->Reset(), S_OK);
  EXPECT_EQ(e->Skip(5), S_FALSE);
  EXPECT_EQ(e->Reset(), S_OK);
  EXPECT_EQ(e->Skip(3), S_OK);
}

TEST_F(ComTest, UnknownEnumeratorHandsOutReferences) {
  ComPtr<Thing> thing = Make<Thing>();
  ULONG base = thing->RefCount();
  ComPtr<IEnumUnknown> e;
  ASSERT_EQ(CreateUnknownEnumerator({ComPtr<IUnknown>(thing->Identity())}, e.Out()), S_OK);
  EXPECT_EQ(thing->RefCount(), base + 1);
  IUnknown* got[2] = {};
  ULONG fetched = 0;
  EXPECT_EQ(e->Next(2, got, &fetched), S_FALSE);
  ASSERT_EQ(fetched, 1u);
  EXPECT_EQ(got[0], thing->Identity());
  EXPECT_EQ(thing->RefCount(), base + 2);
  got[0]->Release();
  e = nullptr;
  EXPECT_EQ(thing->RefCount(), base);
}

}  // namespace

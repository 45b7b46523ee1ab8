// The document, document summary and form-submission faces.
#include "DispatchByName.h"
#include "ModelTestSupport.h"
#include "dax/com/CoDaxDocumentSummary.h"
#include "dax/com/CoDaxFormSubmission.h"

namespace zelora::test::dax {
namespace {

TEST(SummaryAndFormFaces, AreCreatedLikeTheOtherFaces) {
  ComPtr<IDaxDocumentSummary> summary;
  ASSERT_EQ(com::CreateInstanceOf<CoDaxDocumentSummary>(nullptr, IID_IDaxDocumentSummary, summary.OutVoid()), S_OK);
  LONG v = 7;
  EXPECT_EQ(summary->get_Items(&v), S_OK);
  EXPECT_EQ(v, 0);
  ComPtr<IDaxFormSubmission> form;
  ASSERT_EQ(com::CreateInstanceOf<CoDaxFormSubmission>(nullptr, IID_IDaxFormSubmission, form.OutVoid()), S_OK);
  ComVariant title;
  EXPECT_EQ(CallByName(form, u"StringRepresentation", DISPATCH_PROPERTYPUT, {ComVariant(u"T\na\nget\ne\n<\n>\n")}),
            S_OK);
  EXPECT_EQ(CallByName(form, u"Title", DISPATCH_PROPERTYGET, {}, &title), S_OK);
  EXPECT_EQ(title.vt, VT_BSTR);
  EXPECT_EQ(com::BstrView(title.bstrVal), u"T");
}

}  // namespace
}  // namespace zelora::test::dax

// Form submission: the form data set of a FORM (its successful controls, with the submitting button) and its
// three encodings, in the charset of the form's document.
//
// - Controls that are disabled or have no name are left out; check boxes and radio buttons only when checked;
//   a SELECT gives one entry per selected (enabled) option; buttons only as the submitter (an image button as
//   name.x=0 and name.y=0: there is no pointer position here). A file field sends its name with empty
//   content: this layer never reads a local file into a form.
// - Line breaks of values are sent as CR LF. Characters the charset cannot encode are sent as "&#N;".
// - GET replaces the action's query with the urlencoded data; POST sends it as the body with the form's
//   encoding ("application/x-www-form-urlencoded", "multipart/form-data" or "text/plain").
#pragma once

#include <string>
#include <vector>

#include "html/elements.h"

namespace zelora::html {

class FormSubmission {
 public:
  struct Field {
    std::u16string name;
    std::u16string value;
    bool file = false;
  };
  struct Request {
    std::u16string url;          // the address to navigate to
    bool post = false;
    std::string body;            // POST only
    std::string contentType;     // POST only, with the boundary of multipart data
    std::u16string target;       // the form's target, else the document's BASE target
  };

  // The request that submitting form makes; submitter is the button that submits it (or null).
  static HRESULT Build(IHTMLFormElement* form, IHTMLElement* submitter, Request* out);

  static std::vector<Field> DataSet(IHTMLFormElement* form, IHTMLElement* submitter);
  static std::string UrlEncoded(const std::vector<Field>& fields, const std::string& charset);
  static std::string Multipart(const std::vector<Field>& fields, const std::string& charset,
                               const std::string& boundary);
  static std::string PlainText(const std::vector<Field>& fields, const std::string& charset);
  // Text in a charset (UTF-8 when the name is empty or unknown).
  static std::string Encode(std::u16string_view text, const std::string& charset);
};

}  // namespace zelora::html

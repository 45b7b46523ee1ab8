// Addresses and form data against any text: the input (read as UTF-16) is split at its first NUL into a base
// and a reference, which are split into parts, joined, resolved against each other and against fixed bases,
// turned into request bytes, file paths and origins, and sent as form fields in each encoding. Nothing may
// crash, leak or hang, and the bytes of a request line hold no blank, control or non-ASCII byte.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Address.h"
#include "FormSubmission.h"
#include "Origin.h"
#include "Url.h"

namespace {

using zelora::html::Address;
using zelora::html::FormSubmission;
using zelora::html::Origin;
using zelora::html::Url;

void CheckRequestBytes(std::u16string_view url) {
  for (char ch : Address::ForRequest(url)) {
    const auto c = static_cast<unsigned char>(ch);
    if (c <= 0x20 || c >= 0x7f) __builtin_trap();
  }
}

void Use(std::u16string_view url) {
  Url::Parts p = Url::Split(url);
  Url::Join(p);
  Url::Hash(url);
  Address::Scheme(url);
  Address::WithoutFragment(url);
  CheckRequestBytes(url);
  std::string path;
  if (Address::PathOfFileUrl(url, &path)) Address::FileUrlOfPath("/" + path);
  Address::PercentDecode(std::string(url.begin(), url.end()));
  Origin::Of(url);
  Origin::InFolderOf(url, u"file:///srv/site/page.html");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::u16string text;
  for (size_t i = 0; i + 1 < size; i += 2) text.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
  const size_t nul = text.find(u'\0');
  const std::u16string base = text.substr(0, nul);
  const std::u16string ref = nul == std::u16string::npos ? std::u16string() : text.substr(nul + 1);

  Use(base);
  Use(ref);
  for (std::u16string_view b : {std::u16string_view(base), std::u16string_view(u"http://h.example/a/b/c?q#f"),
                                std::u16string_view(u"file:///srv/site/page.html")}) {
    const std::u16string resolved = Url::Resolve(b, ref);
    Use(resolved);
    Url::Resolve(resolved, resolved);
  }
  const std::u16string normal = Address::Normalize(ref.size() < 512 ? ref : ref.substr(0, 512));
  Use(normal);
  Origin::InFolderOf(ref, base);

  const std::vector<FormSubmission::Field> fields = {{base, ref, false}, {ref, base, true}};
  const std::string charset(base.begin(), base.begin() + static_cast<long>(std::min<size_t>(base.size(), 24)));
  for (const std::string& cs : {std::string(), std::string("windows-1252"), std::string("shift_jis"), charset}) {
    FormSubmission::UrlEncoded(fields, cs);
    FormSubmission::Multipart(fields, cs, "b0undary");
    FormSubmission::PlainText(fields, cs);
  }
  return 0;
}

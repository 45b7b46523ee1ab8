// A stream in memory, and the hand-off of interface pointers through streams.
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "com/object.h"
#include "com/runtime.h"

namespace zelora::com {

namespace {

class MemoryStream : public Implements<IStream> {
 public:
  explicit MemoryStream(std::shared_ptr<std::vector<BYTE>> data) : data_(std::move(data)) {}

  HRESULT STDMETHODCALLTYPE Read(void* pv, ULONG cb, ULONG* read) override {
    if (read) *read = 0;
    if (!pv && cb) return STG_E_INVALIDPOINTER;
    size_t n = pos_ < data_->size() ? std::min<size_t>(cb, data_->size() - pos_) : 0;
    if (n) std::memcpy(pv, data_->data() + pos_, n);
    pos_ += n;
    if (read) *read = static_cast<ULONG>(n);
    return n == cb ? S_OK : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE Write(const void* pv, ULONG cb, ULONG* written) override {
    if (written) *written = 0;
    if (!pv && cb) return STG_E_INVALIDPOINTER;
    try {
      if (pos_ + cb > data_->size()) data_->resize(pos_ + cb);
    } catch (...) {
      return STG_E_MEDIUMFULL;
    }
    if (cb) std::memcpy(data_->data() + pos_, pv, cb);
    pos_ += cb;
    if (written) *written = cb;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* position) override {
    int64_t base;
    switch (origin) {
      case STREAM_SEEK_SET: base = 0; break;
      case STREAM_SEEK_CUR: base = static_cast<int64_t>(pos_); break;
      case STREAM_SEEK_END: base = static_cast<int64_t>(data_->size()); break;
      default: return STG_E_INVALIDFUNCTION;
    }
    int64_t target = base + move.QuadPart;
    if (target < 0) return STG_E_INVALIDFUNCTION;
    pos_ = static_cast<size_t>(target);
    if (position) position->QuadPart = pos_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER size) override {
    if (size.QuadPart > 0x7FFFFFFFull) return STG_E_MEDIUMFULL;
    try {
      data_->resize(static_cast<size_t>(size.QuadPart));
    } catch (...) {
      return STG_E_MEDIUMFULL;
    }
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE CopyTo(IStream* target, ULARGE_INTEGER cb, ULARGE_INTEGER* read,
                                   ULARGE_INTEGER* written) override {
    if (!target) return STG_E_INVALIDPOINTER;
    size_t n = pos_ < data_->size() ? static_cast<size_t>(std::min<ULONGLONG>(cb.QuadPart, data_->size() - pos_)) : 0;
    std::vector<BYTE> chunk(data_->begin() + static_cast<std::ptrdiff_t>(pos_),
                            data_->begin() + static_cast<std::ptrdiff_t>(pos_ + n));
    pos_ += n;
    ULONG w = 0;
    HRESULT hr = target->Write(chunk.data(), static_cast<ULONG>(n), &w);
    if (read) read->QuadPart = n;
    if (written) written->QuadPart = w;
    return hr;
  }
  HRESULT STDMETHODCALLTYPE Commit(DWORD) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Revert() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
  HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override {
    return STG_E_INVALIDFUNCTION;
  }
  HRESULT STDMETHODCALLTYPE Stat(STATSTG* stat, DWORD) override {
    if (!stat) return STG_E_INVALIDPOINTER;
    std::memset(stat, 0, sizeof *stat);
    stat->type = STGTY_STREAM;
    stat->cbSize.QuadPart = data_->size();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Clone(IStream** out) override {
    if (!out) return STG_E_INVALIDPOINTER;
    ComPtr<MemoryStream> copy = Make<MemoryStream>(data_);
    if (!copy) return E_OUTOFMEMORY;
    copy->pos_ = pos_;
    *out = copy.Detach();
    return S_OK;
  }

  // The interface pointer handed over in this stream (one reference), taken out once.
  ComPtr<IUnknown> marshalled;

 private:
  std::shared_ptr<std::vector<BYTE>> data_;
  size_t pos_ = 0;
};

}  // namespace

HRESULT CreateMemoryStream(IStream** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  ComPtr<MemoryStream> s;
  try {
    s = Make<MemoryStream>(std::make_shared<std::vector<BYTE>>());
  } catch (...) {
  }
  if (!s) return E_OUTOFMEMORY;
  *out = s.Detach();
  return S_OK;
}

}  // namespace zelora::com

using zelora::com::ComPtr;

HRESULT CoMarshalInterThreadInterfaceInStream(REFIID iid, LPUNKNOWN unknown, LPSTREAM* stream) {
  if (!stream) return E_INVALIDARG;
  *stream = nullptr;
  if (!unknown) return E_INVALIDARG;
  ComPtr<IUnknown> itf;
  HRESULT hr = unknown->QueryInterface(iid, itf.OutVoid());
  if (FAILED(hr)) return hr;
  ComPtr<IStream> s;
  hr = zelora::com::CreateMemoryStream(s.Out());
  if (FAILED(hr)) return hr;
  auto* ms = dynamic_cast<zelora::com::MemoryStream*>(s.Get());
  ms->marshalled = std::move(itf);
  // The stream also carries the interface identifier, so that it reads as a marshalled packet.
  s->Write(&iid, sizeof iid, nullptr);
  LARGE_INTEGER zero{};
  s->Seek(zero, STREAM_SEEK_SET, nullptr);
  *stream = s.Detach();
  return S_OK;
}

HRESULT CoGetInterfaceAndReleaseStream(LPSTREAM stream, REFIID iid, LPVOID* ppv) {
  if (!ppv) {
    if (stream) stream->Release();
    return E_INVALIDARG;
  }
  *ppv = nullptr;
  if (!stream) return E_INVALIDARG;
  auto* ms = dynamic_cast<zelora::com::MemoryStream*>(stream);
  HRESULT hr = E_INVALIDARG;
  if (ms && ms->marshalled) {
    hr = ms->marshalled->QueryInterface(iid, ppv);
    ms->marshalled = nullptr;
  }
  stream->Release();
  return hr;
}

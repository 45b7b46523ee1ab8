#include "speech_services/lines/NodePosition.h"

CNodePosition::CNodePosition(IDispatch* node, int offset, int start, int end)
    : node_(node), offset_(offset), start_(start), end_(end) {
  if (node_) node_->AddRef();
}

CNodePosition::CNodePosition(const CNodePosition& other) : CNodePosition(other.node_, other.offset_, other.start_, other.end_) {}

CNodePosition& CNodePosition::operator=(const CNodePosition& other) {
  if (this == &other) return *this;
  if (other.node_) other.node_->AddRef();
  if (node_) node_->Release();
  node_ = other.node_;
  offset_ = other.offset_;
  start_ = other.start_;
  end_ = other.end_;
  return *this;
}

CNodePosition::~CNodePosition() {
  if (node_) node_->Release();
}

IDispatch* CNodePosition::GetNode() const {
  if (node_) node_->AddRef();
  return node_;
}

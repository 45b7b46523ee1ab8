// CNodeDD: DD and DT speak the user's list-item text, with the event announcement around it.
#pragma once

#include "dax/model/NodeObject.h"

class CNodeDD : public CNodeObject {
 public:
  explicit CNodeDD(CNodeSelector* selector);

  CNodeAttributes GetAttributes() override;
  bool IsRenderable() override;
  CDaxString Render() override { return WithEventAnnouncement(listText_); }
  CDaxString WhereAmIPart(long terse, long first) override;

  // The list-item text for a position (LIST_TEXT_BEFORE at the start, LIST_TEXT_AFTER at the end).
  static CDaxString ListTextOf(const CNodeSelector& position);
  // The marker attributes: the base record with ListItem cleared and MetaText set.
  static CNodeAttributes MarkerAttributes(CNodeAttributes record);

 private:
  CDaxString listText_;
};

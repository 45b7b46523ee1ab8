// The bridge's kept texts: a mirrored field's text as the application gives it, changed by the application's
// events and checked against its length.
#include <algorithm>

#include "AtspiBridge.h"

namespace zelora::msaa::atspi {
namespace {

// Texts taken again for failed checks before the bridge keeps the text it has (an application that counts its
// text otherwise than it gives it would have it taken again and again).
constexpr int kMaxRetakes = 3;

}  // namespace

const std::u16string* AtspiBridge::FieldText(AtspiAccessible* object) {
  for (auto& [top, m] : mirrors_) {
    (void)top;
    if (m.text == object && HasContent(m)) return &m.content.Text();
  }
  return nullptr;
}

bool AtspiBridge::HasContent(Mirror& m) {
  if (m.state != Content::kNone) return true;
  if (m.takenForRound) return true;
  if (!m.text || m.password) return false;
  // Nothing is kept while the application's changes are not heard: the text is taken as it stands.
  AtspiText* text = atspi_accessible_get_text_iface(m.text);
  if (!text) return false;
  const gint length = atspi_text_get_character_count(text, nullptr);
  gchar* utf8 = atspi_text_get_text(text, 0, -1, nullptr);
  g_object_unref(text);
  m.content.Assign(utf8 ? utf8 : "", length);
  g_free(utf8);
  m.takenForRound = true;
  return true;
}

DWORD AtspiBridge::EditOffset(const Mirror& m, gint character) const {
  const gint at = std::max(0, character);
  return static_cast<DWORD>(m.state != Content::kNone || m.takenForRound ? m.content.EditOffset(at) : at);
}

void AtspiBridge::TakeText(Mirror& m) {
  m.caret = -1;  // asked afresh
  m.textStateKnown = false;
  m.noSelection = false;
  m.state = Content::kNone;
  m.takenForRound = false;
  m.content.Clear();
  m.askedLength = -1;
  // Kept only while its changes are heard; a password's text is never read.
  if (!active_ || !m.text || m.password) return;
  AtspiText* text = atspi_accessible_get_text_iface(m.text);
  if (!text) return;
  GError* error = nullptr;
  // Its length as the application counts it tells in which units it counts.
  const gint length = atspi_text_get_character_count(text, nullptr);
  gchar* utf8 = atspi_text_get_text(text, 0, -1, &error);
  g_object_unref(text);
  if (error) {
    g_error_free(error);
    g_free(utf8);
    return;
  }
  m.content.Assign(utf8 ? utf8 : "", length);
  g_free(utf8);
  m.state = Content::kUnchecked;
  ScheduleCheck();
}

void AtspiBridge::TextChanged(Mirror& m, const AtspiEvent& e, bool inserted) {
  // The caret moves with the text before it, as the application's own marks do (its move, if any, is told
  // after the change).
  if (m.caret >= 0 && e.detail2 >= 0 && e.detail1 <= m.caret) {
    m.caret = inserted ? m.caret + e.detail2 : std::max(e.detail1, m.caret - e.detail2);
  }
  if (m.state == Content::kNone) return;
  ++m.changesSinceAsked;
  const char* added = G_VALUE_HOLDS_STRING(&e.any_data) ? g_value_get_string(&e.any_data) : nullptr;
  const bool applied =
      inserted ? added && m.content.Insert(e.detail1, added, e.detail2) : m.content.Delete(e.detail1, e.detail2);
  if (!applied) TakeText(m);  // told without its text, or out of step: the text is taken afresh
}

void AtspiBridge::ScheduleCheck() {
  if (checkSource_) return;
  // Below the events' priority: it runs once every event that has come in has been handled.
  checkSource_ = g_idle_add_full(
      G_PRIORITY_LOW,
      [](gpointer data) -> gboolean {
        auto* self = static_cast<AtspiBridge*>(data);
        if (self->CheckTexts()) return G_SOURCE_CONTINUE;
        self->checkSource_ = 0;
        return G_SOURCE_REMOVE;
      },
      this, nullptr);
}

bool AtspiBridge::CheckTexts() {
  bool more = false;
  for (auto& [top, m] : mirrors_) {
    (void)top;
    if (m.state != Content::kUnchecked || !m.text) continue;
    if (m.askedLength >= 0 && m.changesSinceAsked == 0) {
      // Nothing the application told before its answer was left to handle: the texts are the same text.
      if (m.askedLength == m.content.Length() || ++m.retakes > kMaxRetakes) {
        m.state = Content::kChecked;
        m.retakes = 0;
        continue;
      }
      TakeText(m);
      more = more || m.state == Content::kUnchecked;
      continue;
    }
    AtspiText* text = atspi_accessible_get_text_iface(m.text);
    m.askedLength = text ? atspi_text_get_character_count(text, nullptr) : -1;
    if (text) g_object_unref(text);
    m.changesSinceAsked = 0;
    if (m.askedLength < 0) m.state = Content::kChecked;  // nothing to check against
    else more = true;
  }
  return more;
}

}  // namespace zelora::msaa::atspi

#include "Serializer.h"

namespace zelora::html {

namespace {

bool PlainValue(std::u16string_view v) {
  if (v.empty()) return false;
  for (char16_t c : v) {
    bool ok = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-' ||
              c == u'_' || c == u'.';
    if (!ok) return false;
  }
  return true;
}

void AppendEscaped(std::u16string_view s, bool attribute, std::u16string* out) {
  for (char16_t c : s) {
    switch (c) {
      case u'&': out->append(u"&amp;"); break;
      case u'<':
        if (attribute) out->push_back(c);
        else out->append(u"&lt;");
        break;
      case u'>':
        if (attribute) out->push_back(c);
        else out->append(u"&gt;");
        break;
      case u'"':
        if (attribute) out->append(u"&quot;");
        else out->push_back(c);
        break;
      case 0x00A0: out->append(u"&nbsp;"); break;
      default: out->push_back(c);
    }
  }
}

bool IsRaw(const Tree& t, NodeId element) {
  uint16_t tag = t.Tag(element);
  return tag < Names::TagCount() && Names::Tag(tag).rawText;
}

bool IsVoid(const Tree& t, NodeId element) {
  uint16_t tag = t.Tag(element);
  return tag < Names::TagCount() && Names::Tag(tag).isVoid;
}

void StartTag(const Tree& t, NodeId e, std::u16string* out) {
  out->push_back(u'<');
  out->append(t.TagName(t.Tag(e)));
  t.ForEachAttr(e, [&](std::u16string_view name, const AttrValue& v) {
    std::u16string text;
    if (v.variant) {
      VARTYPE vt = v.variant->vt;
      if (vt == VT_DISPATCH || vt == VT_UNKNOWN || vt == VT_EMPTY || vt == VT_NULL) return;
      com::ComVariant s;
      if (FAILED(VariantChangeType(&s, v.variant, VARIANT_ALPHABOOL, VT_BSTR))) return;
      text = std::u16string(com::BstrView(s.bstrVal));
    } else {
      text = std::u16string(v.text);
    }
    out->push_back(u' ');
    out->append(name);
    out->push_back(u'=');
    if (PlainValue(text)) {
      out->append(text);
    } else {
      out->push_back(u'"');
      AppendEscaped(text, true, out);
      out->push_back(u'"');
    }
  });
  out->push_back(u'>');
}

void EndTag(const Tree& t, NodeId e, std::u16string* out) {
  out->append(u"</");
  out->append(t.TagName(t.Tag(e)));
  out->push_back(u'>');
}

// Writes node and its subtree; iterative, so depth does not matter.
void Write(const Tree& t, NodeId top, std::u16string* out) {
  NodeId n = top;
  int rawDepth = 0;
  for (;;) {
    bool descend = false;
    switch (t[n].kind) {
      case NodeKind::kText:
        if (rawDepth)
          out->append(t.Text(n));
        else
          AppendEscaped(t.Text(n), false, out);
        break;
      case NodeKind::kComment:
        out->append(u"<!--");
        out->append(t.Text(n));
        out->append(u"-->");
        break;
      case NodeKind::kElement:
        StartTag(t, n, out);
        if (!IsVoid(t, n)) {
          if (IsRaw(t, n)) ++rawDepth;
          if (t[n].first != kNoNode) {
            descend = true;
          } else {
            if (IsRaw(t, n)) --rawDepth;
            EndTag(t, n, out);
          }
        }
        break;
    }
    if (descend) {
      n = t[n].first;
      continue;
    }
    // Up until a node with a next sibling, closing the elements left.
    while (n != top && t[n].next == kNoNode) {
      n = t[n].parent;
      if (IsRaw(t, n)) --rawDepth;
      EndTag(t, n, out);
    }
    if (n == top) return;
    n = t[n].next;
  }
}

bool IsBlockForText(const Tree& t, NodeId e) {
  uint16_t tag = t.Tag(e);
  if (tag >= Names::TagCount()) return false;
  const TagInfo& info = Names::Tag(tag);
  return info.whitespaceBoundary && tag != kTagBR;
}

bool Hidden(const Tree& t, NodeId e) {
  uint16_t tag = t.Tag(e);
  return tag == kTagSCRIPT || tag == kTagSTYLE || tag == kTagHEAD || tag == kTagTITLE || tag == kTagNOSCRIPT;
}

}  // namespace

std::u16string Serializer::Outer(const Tree& tree, NodeId node) {
  std::u16string out;
  Write(tree, node, &out);
  return out;
}

std::u16string Serializer::Inner(const Tree& tree, NodeId element) {
  std::u16string out;
  if (!tree.IsElement(element)) return out;
  int raw = IsRaw(tree, element);
  for (NodeId c = tree[element].first; c != kNoNode; c = tree[c].next) {
    if (raw && tree[c].kind == NodeKind::kText)
      out.append(tree.Text(c));
    else
      Write(tree, c, &out);
  }
  return out;
}

std::u16string Serializer::InnerText(const Tree& t, NodeId node) {
  std::u16string out;
  if (!t.IsElement(node)) return std::u16string(t[node].kind == NodeKind::kText ? t.Text(node) : u"");
  auto breakLine = [&] {
    if (!out.empty() && !(out.size() >= 2 && out.compare(out.size() - 2, 2, u"\r\n") == 0)) out.append(u"\r\n");
  };
  NodeId n = t[node].first;
  while (n != kNoNode) {
    bool descend = false;
    if (t[n].kind == NodeKind::kText) {
      out.append(t.Text(n));
    } else if (t[n].kind == NodeKind::kElement && !Hidden(t, n)) {
      if (t.Tag(n) == kTagBR) {
        out.append(u"\r\n");
      } else {
        if (IsBlockForText(t, n)) breakLine();
        descend = t[n].first != kNoNode;
        if (!descend && IsBlockForText(t, n)) breakLine();
      }
    }
    if (descend) {
      n = t[n].first;
      continue;
    }
    while (n != node && t[n].next == kNoNode) {
      n = t[n].parent;
      if (n != node && IsBlockForText(t, n)) breakLine();
    }
    if (n == node) break;
    n = t[n].next;
  }
  // No line break at the very end.
  while (out.size() >= 2 && out.compare(out.size() - 2, 2, u"\r\n") == 0 &&
         !(t.IsElement(node) && Names::Tag(t.Tag(node) < Names::TagCount() ? t.Tag(node) : 0).preformatted))
    out.resize(out.size() - 2);
  return out;
}

std::u16string Serializer::TextContent(const Tree& t, NodeId node) {
  std::u16string out;
  if (!t.IsElement(node)) return std::u16string(t.Text(node));
  for (NodeId x = t[node].first; x != kNoNode; x = t.Next(x, node))
    if (t[x].kind == NodeKind::kText) out.append(t.Text(x));
  return out;
}

}  // namespace zelora::html

// Line records: what the browser speaks and shows. CLineRecord carries a multibyte text with its kind,
// language and the part of it to use; CPacketLine (kind 1) is a line of page text made from the component's
// packet, with the characters its text could not hold in the character chain.
#pragma once

#include <string>

#include "dax/com/OrvDaxLib.h"
#include "speech_services/lines/CharChain.h"
#include "zelora/export.h"

ZELORA_API_BEGIN

#define LINE_PAGE 1
#define LINE_MESSAGE 2
#define LINE_STATUS 3
#define LINE_SPOKEN 5

class CLineRecord {
 public:
  // length -1: the whole text.
  CLineRecord(int kind, const std::string& text, int language, int start = 0, int length = -1);
  virtual ~CLineRecord() = default;

  const std::string& GetText() const { return text_; }
  // The text as a person reads it: for a page line, every character of its chain in its place (in the process
  // code page), where the text holds one byte for it.
  virtual std::string ShownText() const { return text_; }
  // Replaces the text; start 0, length the new byte length.
  void SetText(const std::string& text);

  int kind;
  int language;
  int start;
  int length;

 protected:
  std::string text_;
};

class CPacketLine : public CLineRecord {
 public:
  CPacketLine(IDaxPacket* packet, int language);
  ~CPacketLine() override;
  CPacketLine(const CPacketLine&) = delete;
  CPacketLine& operator=(const CPacketLine&) = delete;

  std::string ShownText() const override;
  // The first UTF-16 unit that goes into the chain: 161 in a single-byte or double-byte code page, 128 in a
  // UTF-8 process, where no character past ASCII is one byte.
  static char16_t FirstChainedCode();

  IDaxPacket* Packet() const { return packet_; }
  // The packet's attributes, with a reference for the caller (null when it has none).
  IDaxPacketAttributes* GetAttributes() const;
  const CharChain& Chain() const { return chain_; }
  // The page has a blank between this line and the one before it that no line holds ("<b>red</b> <i>fox</i>":
  // the packet's BlankBefore).
  bool FollowsBlank() const;
  // A character of a line's text that shows as a blank: a blank, a tab or a line break.
  static bool IsBlank(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

  // The renderable bounds, kept as 16-bit values.
  uint16_t renderableStart = 0;
  uint16_t renderableEnd = 0;

 private:
  IDaxPacket* packet_;
  CharChain chain_;
};

ZELORA_API_END

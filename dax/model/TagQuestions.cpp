#include "dax/model/TagQuestions.h"

int RenderClassOf(long tag) {
  switch (tag) {
    case DAX_BUTTON:
    case DAX_EMBED:
    case DAX_FORM:
    case DAX_IFRAME:
    case DAX_MAP:
    case DAX_SELECT:
      return 1;
    case DAX_A:
    case DAX_OBJECT:
    case DAX_TEXTAREA:
      return 2;
    case DAX_ABBR:
    case DAX_ACRONYM:
    case DAX_APPLET:
    case DAX_AREA:
    case DAX_DD:
    case DAX_DT:
    case DAX_H1:
    case DAX_H2:
    case DAX_H3:
    case DAX_H4:
    case DAX_H5:
    case DAX_H6:
    case DAX_IMG:
    case DAX_INPUT:
    case DAX_LI:
    case DAX_OPTION:
    case DAX_TABLE:
    case DAX_TEXT:
    case DAX_RUBY:
      return 3;
    default:
      return 0;
  }
}

bool IsInteractiveTagEnum(long tag) {
  switch (tag) {
    case DAX_A:
    case DAX_APPLET:
    case DAX_AREA:
    case DAX_BUTTON:
    case DAX_EMBED:
    case DAX_INPUT:
    case DAX_ISINDEX:
    case DAX_OBJECT:
    case DAX_OPTION:
    case DAX_SELECT:
    case DAX_TEXTAREA:
      return true;
    default:
      return false;
  }
}

bool IsFormElementTagEnum(long tag) {
  switch (tag) {
    case DAX_BUTTON: case DAX_FORM: case DAX_INPUT: case DAX_OPTION: case DAX_SELECT: case DAX_TEXTAREA:
    case DAX_MAP:
      return true;
    default:
      return false;
  }
}

bool IsHeadingTagEnum(long tag) { return tag >= DAX_H1 && tag <= DAX_H6; }

bool AskedOfNodeObject(long tag) { return tag == DAX_A || RenderClassOf(tag) == 3; }

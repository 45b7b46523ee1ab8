// The reading questions that depend on the tag alone: whether a kind of element is interactive, a form
// element or a heading, and how its renderability is decided. Fixed tables indexed by TAG_ENUM; a tag outside
// 0..102 answers false or 0.
#pragma once

#include "dax/model/NodeSelector.h"

// The render class: 0 never renders, 1 renders when visible, 2 renders at its start when visible (a link as
// its node object answers), 3 renders as its node object answers.
int RenderClassOf(long tag);
// For the kinds whose renderability is their node object's own answer (render class 3 and links).
bool AskedOfNodeObject(long tag);
bool IsInteractiveTagEnum(long tag);
// The form-element table: BUTTON, FORM, INPUT, OPTION, SELECT, TEXTAREA and MAP.
bool IsFormElementTagEnum(long tag);
bool IsHeadingTagEnum(long tag);

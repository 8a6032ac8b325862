// Test hooks of the GDI's text: how many characters it has laid out with pango to draw or
// measure text, so tests can tell a control that measures a line once from one that measures
// it again for every character; and how many of its layouts were freed.
#pragma once

namespace jf {

unsigned long TestTextCharsLaidOut();
// Pango layouts freed, so tests can tell when a replaced layout's pieces are freed.
unsigned long TestTextLayoutsFreed();

}  // namespace jf

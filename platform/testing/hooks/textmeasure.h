// Test hook of the GDI's text: how many characters it has laid out with pango to draw or
// measure text, so tests can tell a control that measures a line once from one that measures
// it again for every character.
#pragma once

namespace jf {

unsigned long TestTextCharsLaidOut();

}  // namespace jf

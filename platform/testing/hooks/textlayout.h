// Test hooks of the formatted text's layout: how many layouts were made, how many paragraphs it has laid out with pango
// (reused ones do not count) and how many pango layouts it made for them, and the longest stretch of a long paragraph given to pango in
// one piece, so tests can cut paragraphs into many small pieces.
#pragma once

namespace jf {

unsigned long TestTextLayouts();  // layouts made, of any text
unsigned long TestTextLayoutParagraphs();
unsigned long TestTextLayoutPieces();
// Characters whose bidi state the layout worked out (an edit's update counts those around it).
unsigned long TestTextLayoutBidiChars();
// Characters of a paragraph whose levels are resolved in one pass, at least (0: the default),
// and the most given to pango in one pass since it was set.
void TestSetTextLayoutBidiStretch(int chars);
unsigned long TestTextLayoutBidiLongest();
// Characters of the text that the text services and the layout copied, compared or scanned
// outside the pieces they laid out (a keystroke's should not grow with the text).
unsigned long TestTextTouched();
// Characters per piece at most; 0 goes back to the default. And the most characters of a paragraph
// given to pango in one layout since it was set.
void TestSetTextLayoutPiece(int chars);
long TestTextLayoutLongestPiece();

}  // namespace jf

// The one-line editor every typed text goes through: file names, search strings, the ignore list.
#pragma once
#include <string>

// Edits `text` in a field of `fieldWidth` columns starting at the cursor, in the current colours.
// The text holds at most as many characters as the field has columns; a longer text given is
// kept whole (it may then hold as many as it was given), shown from its start and scrolled
// sideways with the cursor. Returns on Enter, Esc, or F1 in a 35-column field (text "DIR:GET");
// `escaped` is set for the last two. Width 76 pages the chart above the field with PgUp/PgDn.
void EditLine(std::string& text, int fieldWidth, bool& escaped);

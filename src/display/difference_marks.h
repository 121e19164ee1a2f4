// Marks on every character (text) or byte (hex) that differs between the rows in view.
#pragma once

// H: the marks on or off, and the panes drawn again.
void ToggleDifferenceMarks();

// The quit question.
#pragma once

// Asks "Confirm Quitting (Y/N) [Y]" in a box (left on the screen); true for Y.
bool ConfirmQuit();

#pragma once
// The program as DOS loads it.

// Puts every module's state as the program's image holds it: the pixel
// cursor, the line states and circle_aspect.
void load_program();

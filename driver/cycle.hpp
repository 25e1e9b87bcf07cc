#pragma once
// One pass of the demonstration's scene script.

void run_cycle();

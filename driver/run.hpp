#pragma once
// The demonstration from start to end: cycles until a key is waiting, then
// the read-back test, text mode and the report.

void run_demonstration();

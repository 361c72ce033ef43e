// Fuzzing build: a fatal stop unwinds to the harness as this exception, so one
// input can fail without ending the fuzzing process.
#pragma once

struct ProgramStopped {};

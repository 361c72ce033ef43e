#include "fuzz/stop_throw.h"

#include <cstdio>

#include "tensor/fatal.h"

void stop_program()
{
    std::fflush(stdout);
    throw ProgramStopped{};
}

#include "tensor/fatal.h"

#include <cstdio>
#include <cstdlib>

void stop_program()
{
    std::fflush(stdout);
    std::exit(1);
}

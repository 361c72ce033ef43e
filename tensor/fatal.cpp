#include "tensor/fatal.h"

#include <cstdarg>
#include <cstdio>

namespace {
void (*fatal_prologue)() = nullptr;
}

void set_fatal_prologue(void (*prologue)()) { fatal_prologue = prologue; }

void fatal(const char* format, ...)
{
    if (fatal_prologue) {
        void (*prologue)() = fatal_prologue;
        fatal_prologue = nullptr;
        prologue();
    }
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
    std::fflush(stdout);
    stop_program();
}

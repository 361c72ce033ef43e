#include <cstdio>

int main()
{
    std::printf("drevik is not complete yet: the incremental-secant program cannot run any study.\n");
    return 1;
}

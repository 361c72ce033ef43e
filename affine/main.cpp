#include <cstdio>

int main()
{
    std::printf("halvorn is not complete yet: the affine program cannot run any study.\n");
    return 1;
}

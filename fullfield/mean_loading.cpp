#include "fullfield/mean_loading.h"

#include "global.h"
#include "loading/load_mode.h"
#include "loading/loading.h"
#include "tensor/fatal.h"

namespace {
MeanControl held_control()
{
    MeanControl c{};
    if (!held_stress(c.held, c.target)) fatal("Bad choice of load parameter in input file\n");
    return c;
}
}  // namespace

MeanControl step_control(double tn, double dt, double nu)
{
    MeanControl c = held_control();
    getdstrn(getstrnrate(tn), dt, nu, c.dstrn);
    return c;
}

MeanControl initial_control()
{
    MeanControl c = held_control();
    for (int i = 0; i < 6; i++) c.dstrn[i] = initstrn[i];
    return c;
}

! A finite-element code's call of the user material, in Fortran: one elastic
! increment of 1e-4 along 11 from rest over 0.1 s, the material named by the
! first argument; prints the axial stress as consumer.c does.
program umat_caller
  implicit none
  integer, parameter :: ntens = 6, nstatv = 4000, nprops = 1
  double precision :: stress(ntens), statev(nstatv), ddsdde(ntens, ntens), sse, spd, scd, rpl
  double precision :: ddsddt(ntens), drplde(ntens), drpldt, stran(ntens), dstran(ntens), time(2), dtime
  double precision :: temp, dtemp, predef(1), dpred(1), props(nprops), coords(3), drot(3, 3), pnewdt, celent
  double precision :: dfgrd0(3, 3), dfgrd1(3, 3)
  integer :: noel, npt, layer, kspt, kstep, kinc
  character(len=80) :: cmname

  call get_command_argument(1, cmname)
  stress = 0; statev = 0; ddsdde = 0; stran = 0; dstran = 0; dstran(1) = 1d-4
  time = 0; dtime = 0.1d0; props = 0; pnewdt = 1; drot = 0; dfgrd0 = 0; dfgrd1 = 0
  call umat(stress, statev, ddsdde, sse, spd, scd, rpl, ddsddt, drplde, drpldt, stran, dstran, time, dtime, &
            temp, dtemp, predef, dpred, cmname, 3, 3, ntens, nstatv, props, nprops, coords, drot, pnewdt, &
            celent, dfgrd0, dfgrd1, noel, npt, layer, kspt, kstep, kinc)
  if (pnewdt < 1) then
    print '(a)', 'the user material asked for a cut'
    stop 1
  end if
  print '(a, es14.6, a, es14.6)', 's11', stress(1), ' D11', ddsdde(1, 1)
end program umat_caller

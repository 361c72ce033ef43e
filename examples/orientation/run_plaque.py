#!/usr/bin/env python3
"""The plaque of this folder pulled at 0, 45 and 90 degrees to the flow, in its skin and its core layer:
halvorn, drevik and fullfield with each of the six orientation files, each run in a folder of its own under OUT,
then one figure, OUT/plaque.png: the axial stress against the axial strain, one panel per layer, one colour per
angle, one line style per program.

    examples/orientation/run_plaque.py [--build BUILD] [--out OUT] [--variant NAME] [fullfield options, e.g. --grid 32]

BUILD is the build folder (default build); OUT defaults to plaque_results in the working folder; the programs run
their recommended variants (--variant specified: their specified schemes, whose affine curve dips where the
matrix starts to flow); fullfield chooses its particle count (--particles auto) unless given one. The load
stays along axis 1: the files turn the orientation tensor instead (see their comments and the README).
"""
import argparse
import os
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
LAYERS = ("skin", "core")
ANGLES = (0, 45, 90)
# The program, its input file in this folder, its variant option and its line style.
PROGRAMS = (("halvorn", "halvorn_plaque", "--affine-variant", "-"), ("drevik", "drevik_plaque", "--secant-variant", "--"),
            ("fullfield", "halvorn_plaque", None, ":"))


def executable(build, name):
    path = os.path.join(build, "fullfield", name) if name == "fullfield" else os.path.join(build, name)
    return path if os.access(path, os.X_OK) else None


def run(program, study, layer, angle, out, options, required=True):
    """One run in OUT/<program>_<layer>_<angle>/: the input and the orientation file copied there. A run that
    fails stops the script when required, else it is said and its curve left out (None)."""
    folder = os.path.join(out, "%s_%s_%d" % (os.path.basename(program), layer, angle))
    os.makedirs(folder, exist_ok=True)
    shutil.copy(os.path.join(HERE, study + ".dat"), folder)
    orientation = "%s_%d.txt" % (layer, angle)
    shutil.copy(os.path.join(HERE, orientation), folder)
    r = subprocess.run([program, study, "--orientation", orientation] + options, cwd=folder,
                       stdout=subprocess.PIPE, stderr=subprocess.STDOUT, universal_newlines=True)
    with open(os.path.join(folder, "run.log"), "w") as f:
        f.write(r.stdout)
    if r.returncode != 0:
        why = "%s %s --orientation %s failed (%s/run.log):\n%s" % (program, study, orientation, folder,
                                                                    r.stdout.strip().splitlines()[-1])
        if required:
            sys.exit(why)
        print(why + "\n(its curve is left out)")
        return None
    return os.path.join(folder, study + "_macro.res")


def axial_curve(path):
    """Strain 11 and stress 11 (columns 2 and 5) of a _macro.res."""
    strain, stress = [], []
    with open(path) as f:
        next(f)
        for line in f:
            values = line.split()
            strain.append(float(values[1]))
            stress.append(float(values[4]))
    return strain, stress


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default="build", help="the build folder (default build)")
    parser.add_argument("--out", default="plaque_results", help="folder of the runs and the figure")
    parser.add_argument("--variant", default="recommended", choices=("recommended", "specified"),
                        help="the programs' variant (default recommended)")
    args, fullfield_options = parser.parse_known_args()
    build = os.path.abspath(args.build)
    out = os.path.abspath(args.out)
    os.makedirs(out, exist_ok=True)

    curves = {}
    for name, study, variant_option, _ in PROGRAMS:
        program = executable(build, name)
        if program is None:
            sys.exit("%s is not built in %s (give the build folder with --build)" % (name, build))
        options = [variant_option, args.variant]
        if name == "fullfield":
            # Fibres of aspect ratio 15 at 16 % are too long for the default 30 particles: the count that fits.
            options = fullfield_options if "--particles" in " ".join(fullfield_options) else \
                ["--particles", "auto"] + fullfield_options
        for layer in LAYERS:
            for angle in ANGLES:
                # A cell fullfield cannot build leaves its curve out, not the figure.
                result = run(program, study, layer, angle, out, options, required=name != "fullfield")
                if result is not None:
                    curves[(name, layer, angle)] = axial_curve(result)
                    print("%s, %s layer at %d degrees: done" % (name, layer, angle))

    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
    colours = {0: "tab:blue", 45: "tab:green", 90: "tab:red"}
    fig, axes = plt.subplots(1, 2, figsize=(10, 4.2), sharey=True)
    for ax, layer in zip(axes, LAYERS):
        for name, _, _, style in PROGRAMS:
            for angle in ANGLES:
                if (name, layer, angle) not in curves:
                    continue
                strain, stress = curves[(name, layer, angle)]
                ax.plot([100 * e for e in strain], stress, style, color=colours[angle],
                        label="%s, %d°" % (name, angle))
        ax.set_title("%s layer" % layer)
        ax.set_xlabel("axial strain (%)")
        ax.grid(alpha=0.3)
    axes[0].set_ylabel("axial stress (MPa)")
    axes[1].legend(fontsize=8, ncol=2)
    fig.suptitle("plaque of 16 %% glass fibres (aspect ratio 15) pulled at 0, 45 and 90 degrees to the flow (%s "
                 "variants)" % args.variant, fontsize=10)
    fig.tight_layout()
    path = os.path.join(out, "plaque.png")
    fig.savefig(path, dpi=120)
    print(path)


if __name__ == "__main__":
    main()

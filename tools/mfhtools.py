"""Shared code of the user's tools (mfh-csv, mfh-plot, mfh-sweep).

Result files of both programs: one header line "#1: time  #2: strn[0] ..."
(labels separated by runs of blanks, some followed by a comma), then one line
per instant of tab-separated numbers. Columns are found by their header
labels, never by position.

Clean column names (CSV and lookups): the label with a 6-vector slot [k] read
as its tensor component (0..5 -> 11, 22, 33, 12, 23, 13), earlier indices
kept as numbers ("nbrcolloc-1" becomes "last"), "(eng.)" and "(true)" as the
suffixes "_eng" and "_true", anything else outside [a-z0-9_] as "_".
"strn[3](eng.)" -> "strn_12_eng", "strs[3](true)" -> "strs_12_true",
"intgexp[nbrcolloc-1][0]" -> "intgexp_last_11". An engineering shear is a
strain, so a label "strs_res[k](eng.)" is named "strn_res_<ij>_eng".
Repeated names get "_2", "_3", ... in the order of the columns.

Only the standard library is imported here; matplotlib is imported by the
plotting functions when they run.
"""

import csv
import os
import re
import shlex
import shutil
import subprocess
import sys

TENSOR_PAIRS = ("11", "22", "33", "12", "23", "13")


class ToolError(Exception):
    """A condition the user must fix; the tools print it as one line and exit 1."""


def run_tool(main):
    """Runs a tool's main, turning a ToolError into one line and exit status 1."""
    name = os.path.basename(sys.argv[0])
    try:
        status = main(sys.argv[1:])
    except ToolError as e:
        print("%s: error: %s" % (name, e), file=sys.stderr)
        status = 1
    except KeyboardInterrupt:
        status = 130
    sys.exit(status)


# ---------------------------------------------------------------------------
# Result files
# ---------------------------------------------------------------------------

_HEADER_ITEM = re.compile(r"#(\d+):\s*([^\s,]+)")


def parse_header(line, path):
    """Labels of a header line, in column order."""
    items = _HEADER_ITEM.findall(line)
    if not line.startswith("#") or not items:
        raise ToolError("%s: the first line is not a result header (#1: time ...)" % path)
    for expected, (number, _) in enumerate(items, start=1):
        if int(number) != expected:
            raise ToolError("%s: header column #%s stands where #%d is due" % (path, number, expected))
    return [label for _, label in items]


_INDEX = re.compile(r"\[([^\]]*)\]")


def clean_name(label):
    """The clean name of one header label (rule in the module's docstring)."""
    text = label.strip()
    suffix = ""
    for mark, tag in (("(eng.)", "_eng"), ("(true)", "_true")):
        if text.endswith(mark):
            text, suffix = text[: -len(mark)], tag
    indices = _INDEX.findall(text)
    base = _INDEX.sub("", text)
    parts = []
    for position, index in enumerate(indices):
        last = position == len(indices) - 1
        if last and index.isdigit() and int(index) < len(TENSOR_PAIRS):
            parts.append(TENSOR_PAIRS[int(index)])
        elif index.startswith("nbrcolloc-1"):
            parts.append("last")
        else:
            parts.append(index)
    if suffix == "_eng" and base.startswith("strs"):
        base = "strn" + base[len("strs"):]
    name = "_".join([base] + parts) + suffix
    name = re.sub(r"[^a-z0-9_]+", "_", name.lower()).strip("_")
    return name or "column"


def clean_names(labels):
    """Clean, unique names of a header's labels."""
    names, seen = [], {}
    for label in labels:
        name = clean_name(label)
        seen[name] = seen.get(name, 0) + 1
        names.append(name if seen[name] == 1 else "%s_%d" % (name, seen[name]))
    return names


class ResultTable:
    """One result file: header labels, clean names, value tokens and numbers."""

    def __init__(self, path, labels, tokens):
        self.path = path
        self.labels = labels
        self.names = clean_names(labels)
        self.tokens = tokens  # rows of the numbers as written
        self.rows = [[float(t) for t in row] for row in tokens]

    def column(self, name):
        if name not in self.names:
            raise ToolError("%s has no column %s (it has: %s)" % (self.path, name, ", ".join(self.names)))
        j = self.names.index(name)
        return [row[j] for row in self.rows]

    def label(self, name):
        return self.labels[self.names.index(name)]


def read_result(path):
    """Reads a result file of either program; a malformed line is an error naming it."""
    try:
        with open(path, "r", newline="") as f:
            lines = f.read().splitlines()
    except OSError as e:
        raise ToolError("%s cannot be read: %s" % (path, e.strerror))
    if not lines:
        raise ToolError("%s is empty" % path)
    labels = parse_header(lines[0], path)
    tokens = []
    for number, line in enumerate(lines[1:], start=2):
        if not line.strip():
            continue
        row = line.split()
        if len(row) != len(labels):
            raise ToolError("%s line %d: %d values, the header names %d columns" % (path, number, len(row), len(labels)))
        for t in row:
            try:
                float(t)
            except ValueError:
                raise ToolError("%s line %d: '%s' is not a number" % (path, number, t))
        tokens.append(row)
    return ResultTable(path, labels, tokens)


def write_csv(table, out):
    """The table as CSV: one header row of clean names, the values as written."""
    writer = csv.writer(out, lineterminator="\n")
    writer.writerow(table.names)
    writer.writerows(table.tokens)


# ---------------------------------------------------------------------------
# Studies: the result files of one prefix
# ---------------------------------------------------------------------------

# Suffix and legend of each result file of a composite study, in drawing order.
COMPOSITE_FILES = (
    ("_macro.res", "composite"),
    ("_inmtx.res", "matrix in the composite"),
    ("_inicl.res", "inclusions in the composite"),
    ("_mtxonly.res", "matrix alone"),
    ("_iclonly.res", "inclusions alone"),
)


def study_prefix(argument):
    """A study named by its prefix, its input file or one of its result files."""
    for suffix in [s for s, _ in COMPOSITE_FILES] + [".res", ".dat"]:
        if argument.endswith(suffix):
            return argument[: -len(suffix)]
    return argument


def main_result_path(prefix):
    """The composite's file of a composite study, else the homogeneous one; None when neither exists."""
    for suffix in ("_macro.res", ".res"):
        if os.path.exists(prefix + suffix):
            return prefix + suffix
    return None


def study_files(prefix):
    """(legend, path) of every result file of the study, the composite's or the one of a homogeneous run."""
    main = main_result_path(prefix)
    if main is None:
        raise ToolError("no result files for the prefix %s (neither %s_macro.res nor %s.res)" % (prefix, prefix, prefix))
    if main == prefix + ".res":
        return [("homogeneous material", main)]
    return [(legend, prefix + s) for s, legend in COMPOSITE_FILES if os.path.exists(prefix + s)]


# ---------------------------------------------------------------------------
# Driving component
# ---------------------------------------------------------------------------

def strain_name(k):
    return "strn_" + TENSOR_PAIRS[k] + ("_eng" if k >= 3 else "")


def stress_name(k):
    return "strs_" + TENSOR_PAIRS[k] + ("_true" if k >= 3 else "")


def driving_component(table):
    """The component (0..5) that does most work, |strain * stress| at its largest over the study: the loaded one,
    not a lateral strain under a stress held at 0 (engineering shear strain and shear stress make the work of both
    shear components). Components within a millionth of the largest count as equal and the first one is taken
    (11 before 22 in equibiaxial tension). A study without stress falls back on the strain that moves most."""
    def work(k):
        return max(abs(e * s) for e, s in zip(table.column(strain_name(k)), table.column(stress_name(k))))

    def reach(k):
        scale = 0.5 if k >= 3 else 1.0
        return max(abs(v) for v in table.column(strain_name(k))) * scale

    measures = [work(k) for k in range(6)]
    if not any(m > 0 for m in measures):
        measures = [reach(k) for k in range(6)]
    largest = max(measures)
    return next(k for k in range(6) if measures[k] >= (1 - 1e-6) * largest)


def component_words(k):
    if k < 3:
        return "strain %s" % TENSOR_PAIRS[k], "stress %s" % TENSOR_PAIRS[k]
    return "engineering shear strain %s" % TENSOR_PAIRS[k], "shear stress %s" % TENSOR_PAIRS[k]


def initial_stiffness(strain, stress, steps=1):
    """Slope of stress against strain over the first `steps` steps; None when the strain does not move."""
    if len(strain) <= steps:
        return None
    de = strain[steps] - strain[0]
    if de == 0.0:
        return None
    return (stress[steps] - stress[0]) / de


def stress_at(strain, stress, target):
    """Stress where the curve first reaches the strain `target` (linear interpolation); None if it never does."""
    for i in range(len(strain) - 1):
        e0, e1 = strain[i], strain[i + 1]
        if min(e0, e1) <= target <= max(e0, e1):
            if e1 == e0:
                return stress[i]
            w = (target - e0) / (e1 - e0)
            return stress[i] + w * (stress[i + 1] - stress[i])
    return None


# ---------------------------------------------------------------------------
# Figures
# ---------------------------------------------------------------------------

# Line style of each curve: the composite strongest, phases alone dashed.
_STYLES = {
    "composite": dict(color="black", linestyle="-", linewidth=2.2, zorder=5),
    "matrix in the composite": dict(color="tab:blue", linestyle="-", linewidth=1.6, zorder=4),
    "inclusions in the composite": dict(color="tab:red", linestyle="-", linewidth=1.6, zorder=4),
    "matrix alone": dict(color="tab:blue", linestyle="--", linewidth=1.4, zorder=3),
    "inclusions alone": dict(color="tab:red", linestyle="--", linewidth=1.4, zorder=3),
    "homogeneous material": dict(color="black", linestyle="-", linewidth=2.0, zorder=5),
}


def pyplot():
    try:
        import matplotlib
    except ImportError:
        raise ToolError("matplotlib cannot be imported by %s (Debian: apt-get install python3-matplotlib)" % sys.executable)
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
    return plt


def new_figure(plt, panels=1):
    fig, axes = plt.subplots(1, panels, figsize=(6.4 * panels, 4.8), squeeze=False)
    for ax in axes[0]:
        ax.grid(True, alpha=0.3)
        ax.ticklabel_format(style="sci", scilimits=(-3, 4), axis="both", useOffset=False)
    return fig, list(axes[0])


def save_figure(fig, path):
    fig.tight_layout()
    fig.savefig(path, dpi=120)
    return path


def _curve_labels(table, k):
    """Axis labels of the driving strain and stress: header label, then what it is."""
    strain_words, stress_words = component_words(k)
    x = "%s: %s (the driving component)" % (table.label(strain_name(k)), strain_words)
    y = "%s: %s" % (table.label(stress_name(k)), stress_words)
    return x, y


# A curve whose stresses pass this multiple of the composite's leaves the
# composite's frame: the figure then gets a second panel at the composite's scale.
_OUTSIDER_RATIO = 3.0


def _peak(values):
    return max(abs(v) for v in values) if values else 0.0


# A quantity held constant (a creep stress) varies by the solver's tolerance;
# drawn at that scale it would look like noise, so axes span at least this
# fraction of their largest value.
_MIN_RELATIVE_SPAN = 0.02


def _draw(ax, curves, xlabel, ylabel, title):
    for legend, x, y in curves:
        ax.plot(x, y, label=legend, **_STYLES[legend])
    ax.set(xlabel=xlabel, ylabel=ylabel, title=title)
    ax.legend(fontsize=9)
    ys = [v for c in curves for v in c[2]]
    lo, hi = min(ys), max(ys)
    span = _MIN_RELATIVE_SPAN * max(abs(lo), abs(hi))
    if hi - lo < span:
        middle = 0.5 * (lo + hi)
        ax.set_ylim(middle - span, middle + span)


def _outsiders(curves):
    reference = _peak(curves[0][2])
    return [c for c in curves if reference > 0 and _peak(c[2]) > _OUTSIDER_RATIO * reference]


def _frame(ax, curves, margin=0.05):
    def limits(values):
        lo, hi = min(values + [0.0]), max(values + [0.0])
        pad = margin * (hi - lo) or 1.0
        return lo - pad, hi + pad
    ax.set_xlim(*limits([v for c in curves for v in c[1]]))
    ax.set_ylim(*limits([v for c in curves for v in c[2]]))


def _figure(plt, panels, path):
    """Panels (curves, xlabel, ylabel, title) side by side; a panel where a curve (legend, x, y) dwarfs the
    first one, the composite, is followed by the same panel framed on the other curves."""
    layout = []
    for panel in panels:
        layout.append((panel, None))
        outsiders = _outsiders(panel[0])
        if outsiders:
            layout.append((panel, outsiders))
    fig, axes = new_figure(plt, len(layout))
    for ax, ((curves, xlabel, ylabel, title), outsiders) in zip(axes, layout):
        if outsiders is None:
            _draw(ax, curves, xlabel, ylabel, title)
            continue
        # One name fits the title; the legend tells which of several leave.
        left = outsiders[0][0] + " leaves" if len(outsiders) == 1 else "%d curves leave" % len(outsiders)
        _draw(ax, curves, xlabel, ylabel, "at the composite's scale (%s the frame)" % left)
        _frame(ax, [c for c in curves if c not in outsiders])
    return save_figure(fig, path)


def plot_study(prefix, outdir=None):
    """PNG figures of one study; returns their paths."""
    plt = pyplot()
    tables = [(legend, read_result(path)) for legend, path in study_files(prefix)]
    for _, t in tables:
        if not t.rows:
            raise ToolError("%s has no result line" % t.path)
    main = tables[0][1]
    k = driving_component(main)
    base = os.path.join(outdir, os.path.basename(prefix)) if outdir else prefix
    title = os.path.basename(prefix)

    def curves(x, y):
        return [(legend, t.column(x), t.column(y)) for legend, t in tables]

    strain, stress = strain_name(k), stress_name(k)
    xlabel, ylabel = _curve_labels(main, k)
    figures = {
        "_stress_strain.png": [(curves(strain, stress), xlabel, ylabel, title + ": stress against strain")],
        "_equivalent.png": [(curves("eqstrn", "strseq"), "%s: equivalent strain" % main.label("eqstrn"),
                             "%s: von Mises equivalent stress" % main.label("strseq"),
                             title + ": equivalent stress against equivalent strain")],
        "_lateral.png": [(curves(strain, strain_name(j)), xlabel,
                          "%s: %s" % (main.label(strain_name(j)), component_words(j)[0]),
                          "%s: lateral strain %s" % (title, TENSOR_PAIRS[j])) for j in range(3) if j != k],
        "_history.png": [(curves("time", strain), main.label("time"), xlabel.replace(" (the driving component)", ""),
                          title + ": driving strain against time"),
                         (curves("time", stress), main.label("time"), ylabel, title + ": driving stress against time")],
    }
    paths = [_figure(plt, panels, base + suffix) for suffix, panels in figures.items()]
    plt.close("all")
    return paths


# ---------------------------------------------------------------------------
# Sweeps
# ---------------------------------------------------------------------------

def find_program(name):
    """A program given by path, else the one installed beside the running tool, else the one on PATH."""
    if os.sep in name:
        if not os.access(name, os.X_OK):
            raise ToolError("the program %s cannot be run" % name)
        return os.path.abspath(name)
    here = os.path.dirname(os.path.realpath(sys.argv[0]))
    beside = os.path.join(here, name)
    if os.access(beside, os.X_OK) and not os.path.isdir(beside):
        return beside
    found = shutil.which(name)
    if not found:
        raise ToolError("the program %s is neither beside %s nor on PATH (give its path with --program)"
                        % (name, sys.argv[0]))
    return found


def list_fields(program, input_path, timeout=60):
    """The program's own reading of an input file: (line, field, token) of every value read."""
    folder = os.path.dirname(os.path.abspath(input_path))
    prefix = study_prefix(os.path.basename(input_path))
    try:
        run = subprocess.run([program, "--fields", prefix], cwd=folder, stdin=subprocess.DEVNULL,
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT, universal_newlines=True,
                             timeout=timeout)
    except subprocess.TimeoutExpired:
        raise ToolError("%s --fields %s did not answer within %d s" % (program, prefix, timeout))
    if run.returncode != 0:
        raise ToolError("%s --fields cannot read %s: %s" % (os.path.basename(program), input_path,
                                                            last_line(run.stdout) or "(no message)"))
    fields = []
    for line in run.stdout.splitlines():
        parts = line.split("\t")
        if len(parts) == 3 and parts[0].isdigit():
            fields.append((int(parts[0]), parts[1], parts[2]))
    return fields


def find_field(fields, name):
    """The (line, field, token) of the parameter called name, with the position of its token on its line."""
    matches = [f for f in fields if f[1] == name]
    if not matches:
        raise ToolError("the input file has no field '%s'; its fields are: %s" % (name, ", ".join(f[1] for f in fields)))
    if len(matches) > 1:
        raise ToolError("the field '%s' is read %d times from the input file" % (name, len(matches)))
    line, _, token = matches[0]
    position = [f for f in fields if f[0] == line].index(matches[0])
    return line, token, position


_TOKEN = re.compile(r"\S+")


def replace_token(text, line, token, position, value, path="the input file"):
    """The text with the position-th token of the given line (1-based), which must read token, set to value;
    the rest of the line (its comment) and every line end are kept."""
    lines = text.splitlines(True)
    if line > len(lines):
        raise ToolError("%s has no line %d" % (path, line))
    words = list(_TOKEN.finditer(lines[line - 1]))
    if position >= len(words) or words[position].group() != token:
        raise ToolError("%s line %d does not hold '%s' where the program read it" % (path, line, token))
    w = words[position]
    lines[line - 1] = lines[line - 1][: w.start()] + value + lines[line - 1][w.end():]
    return "".join(lines)


def slug(text):
    return re.sub(r"[^A-Za-z0-9.+-]+", "_", text).strip("_")


def range_values(start, stop, step):
    """start, start + step, ... up to stop included (within a millionth of a step), as short tokens."""
    if step == 0 or (stop - start) / step < 0:
        raise ToolError("the range %g to %g by %g is empty" % (start, stop, step))
    count = int((stop - start) / step + 1e-6) + 1
    return ["%.12g" % (start + i * step) for i in range(count)]


def check_parallel():
    """GNU parallel's path; other programs called parallel (moreutils) are refused."""
    path = shutil.which("parallel")
    if path:
        try:
            version = subprocess.run([path, "--version"], stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                     stderr=subprocess.STDOUT, universal_newlines=True, timeout=30).stdout
        except subprocess.TimeoutExpired:
            version = ""
        if "GNU parallel" in version:
            return path
    raise ToolError("GNU parallel is needed to run the cases (Debian: apt-get install parallel)")


def run_cases(folders, program, prefix, parallel_args, joblog):
    """Runs program prefix in every folder with GNU parallel; the exit status of each, None if it did not run.
    A failing case does not stop the others."""
    command = "cd {} || exit 1; %s %s >run.log 2>&1; s=$?; echo \"finished {/} (exit $s)\"; exit $s" % (
        shlex.quote(program), shlex.quote(prefix))
    argv = [check_parallel(), "--halt", "never", "--joblog", joblog] + parallel_args
    argv += [command, ":::"] + folders
    if os.path.exists(joblog):
        os.remove(joblog)
    run = subprocess.run(argv, stdin=subprocess.DEVNULL)
    status = [None] * len(folders)
    if not os.path.exists(joblog):
        raise ToolError("GNU parallel ran no case (exit %d; see its message above)" % run.returncode)
    with open(joblog) as f:
        rows = list(csv.DictReader(f, delimiter="\t"))
    for row in rows:
        seq = int(row["Seq"]) - 1
        if 0 <= seq < len(folders):
            status[seq] = int(row["Exitval"]) if int(row["Signal"]) == 0 else -int(row["Signal"])
    return status


def last_line(text):
    """The last line of text that is not blank, stripped; None when there is none."""
    lines = [l.strip() for l in text.splitlines() if l.strip()]
    return lines[-1] if lines else None


def last_message(path):
    """The last non-empty line of a run's log, the message a failed run ends with."""
    try:
        with open(path, errors="replace") as f:
            text = f.read()
    except OSError:
        return "no log"
    return last_line(text) or "no output"


def plot_sweep(parameter, cases, strains, path):
    """One figure of a sweep: the driving curves of every case, then the summary quantities against the value."""
    plt = pyplot()
    done = [c for c in cases if c["status"] == "ok"]
    fig, axes = new_figure(plt, 3 if strains else 2)
    for c in done:
        axes[0].plot(c["strain"], c["stress"], label="%s = %s" % (parameter, c["value"]))
    if done:
        axes[0].set(xlabel=done[0]["xlabel"], ylabel=done[0]["ylabel"])
        axes[0].legend(fontsize=8, ncol=2 if len(done) > 8 else 1)
    axes[0].set_title("driving stress against strain")

    try:
        xs = [float(c["value"]) for c in done]
        ticks = None
    except ValueError:
        xs = list(range(len(done)))
        ticks = [c["value"] for c in done]

    def against_value(ax, key, label):
        pts = [(x, c[key]) for x, c in zip(xs, done) if c[key] is not None]
        ax.plot([p[0] for p in pts], [p[1] for p in pts], "o-", label=label)
        ax.set_xlabel(parameter)
        if ticks:
            ax.set_xticks(xs)
            ax.set_xticklabels(ticks, rotation=30)

    against_value(axes[1], "stiffness", "initial stiffness")
    axes[1].set(ylabel="initial stiffness (slope of the driving curve)", title="initial stiffness")
    if strains:
        for e in strains:
            against_value(axes[2], "at:" + e, "at strain %s" % e)
        axes[2].set(ylabel=done[0]["ylabel"] if done else "driving stress", title="driving stress at chosen strains")
        axes[2].legend(fontsize=9)
    path = save_figure(fig, path)
    plt.close("all")
    return path


def summarize_case(folder, prefix, strains, steps):
    """Summary quantities of one finished case from its composite (or homogeneous) result file."""
    path = main_result_path(os.path.join(folder, prefix))
    if path is None:
        raise ToolError("no result file")
    table = read_result(path)
    if len(table.rows) < 2:
        raise ToolError("%s has no time step" % os.path.basename(path))
    k = driving_component(table)
    strain, stress = table.column(strain_name(k)), table.column(stress_name(k))
    xlabel, ylabel = _curve_labels(table, k)
    summary = dict(component=TENSOR_PAIRS[k], strain=strain, stress=stress, xlabel=xlabel, ylabel=ylabel,
                   stiffness=initial_stiffness(strain, stress, steps))
    for e in strains:
        summary["at:" + e] = stress_at(strain, stress, float(e))
    return summary


def summary_columns(strains):
    return ["case", "parameter", "value", "status", "component", "initial_stiffness"] + [
        "stress_at_" + e for e in strains] + ["message"]


def summary_row(parameter, case, strains):
    def number(v):
        return "" if v is None else "%.10g" % v
    ok = case["status"] == "ok"
    row = [case["name"], parameter, case["value"], case["status"], case.get("component", ""),
           number(case.get("stiffness")) if ok else ""]
    row += [number(case.get("at:" + e)) if ok else "" for e in strains]
    return row + [case.get("message", "")]


def print_table(rows, out=sys.stdout):
    widths = [max(len(r[j]) for r in rows) for j in range(len(rows[0]))]
    for r in rows:
        out.write("  ".join(v.ljust(w) for v, w in zip(r, widths)).rstrip() + "\n")


# ---------------------------------------------------------------------------
# Several runs of one study on one figure (mean field and full field)
# ---------------------------------------------------------------------------

def run_names(prefixes):
    """Short names of runs: the prefixes' last parts, or their paths where two would share a name."""
    names = [os.path.basename(p) for p in prefixes]
    if len(set(names)) == len(names):
        return names
    paths = [os.path.relpath(p) for p in prefixes]
    return paths if len(set(paths)) == len(paths) else [os.path.abspath(p) for p in prefixes]


def parse_strains(text):
    """The strains of --at, "0.01,0.02"."""
    try:
        strains = [float(t) for t in text.split(",") if t.strip()]
    except ValueError:
        raise ToolError("--at takes strains separated by commas (0.01,0.02), not '%s'" % text)
    if not strains:
        raise ToolError("--at names no strain")
    return strains


def percent_difference(value, reference):
    """100 (value - reference) / |reference|; None when either is missing or the reference is 0."""
    if value is None or reference is None or reference == 0:
        return None
    return 100.0 * (value - reference) / abs(reference)


def compare_runs(prefixes, strains=None):
    """The composite curves of several runs and their differences to the first, the reference. Returns a dict:
    names, component k, labels, curves [(strain, stress)], strains, stresses[run][strain] and percent[run][strain]
    (None where a curve does not reach the strain). The driving component is the reference's, for every run.
    Without strains: half and all of the strain range every run reaches."""
    if len(prefixes) < 2:
        raise ToolError("--compare takes two or more prefixes (the first is the reference)")
    tables = []
    for prefix in prefixes:
        path = main_result_path(prefix)
        if path is None:
            raise ToolError("no result files for the prefix %s (neither %s_macro.res nor %s.res)" % (prefix, prefix, prefix))
        table = read_result(path)
        if len(table.rows) < 2:
            raise ToolError("%s has no time step" % path)
        tables.append(table)
    k = driving_component(tables[0])
    curves = [(t.column(strain_name(k)), t.column(stress_name(k))) for t in tables]
    if strains is None:
        sign = 1.0 if curves[0][0][-1] >= curves[0][0][0] else -1.0
        reach = min(max(sign * e for e in strain) for strain, _ in curves)
        strains = [0.5 * sign * reach, sign * reach] if reach > 0 else []
    stresses = [[stress_at(strain, stress, e) for e in strains] for strain, stress in curves]
    percent = [[percent_difference(s, r) for s, r in zip(row, stresses[0])] for row in stresses]
    xlabel, ylabel = _curve_labels(tables[0], k)
    return dict(names=run_names(prefixes), paths=[t.path for t in tables], k=k, xlabel=xlabel, ylabel=ylabel,
                curves=curves, strains=strains, stresses=stresses, percent=percent)


def _percent_words(p):
    return "not reached" if p is None else "%+.2f %%" % p


def compare_legends(comparison):
    """One legend per run: the reference says so, the others their differences at the chosen strains."""
    legends = []
    for i, name in enumerate(comparison["names"]):
        if i == 0:
            legends.append("%s (reference)" % name)
            continue
        parts = ["%s at %g" % (_percent_words(p), e) for p, e in zip(comparison["percent"][i], comparison["strains"])]
        legends.append(name + (": " + ", ".join(parts) if parts else ""))
    return legends


def compare_table(comparison):
    """Rows of the printed table: run, then stress and difference to the reference at each strain."""
    header = ["run"]
    for e in comparison["strains"]:
        header += ["stress at %g" % e, "vs reference"]
    rows = [header]
    for i, name in enumerate(comparison["names"]):
        row = [name + (" (reference)" if i == 0 else "")]
        for s, p in zip(comparison["stresses"][i], comparison["percent"][i]):
            row += ["-" if s is None else "%.6g" % s, "" if i == 0 else _percent_words(p)]
        rows.append(row)
    return rows


def plot_compare(prefixes, strains=None, outdir=None):
    """One figure of the composite curves of several runs; prints the table of differences, returns the PNG's path."""
    comparison = compare_runs(prefixes, strains)
    plt = pyplot()
    fig, axes = new_figure(plt)
    ax = axes[0]
    for i, ((strain, stress), legend) in enumerate(zip(comparison["curves"], compare_legends(comparison))):
        style = dict(color="black", linewidth=2.2, zorder=5) if i == 0 else dict(linewidth=1.6, zorder=4)
        ax.plot(strain, stress, label=legend, **style)
        for e, s in zip(comparison["strains"], comparison["stresses"][i]):
            if s is not None:
                ax.plot([e], [s], "o", markersize=4, color=ax.lines[-1].get_color(), zorder=6)
    for e in comparison["strains"]:
        ax.axvline(e, color="grey", linestyle=":", linewidth=1)
    ax.set(xlabel=comparison["xlabel"], ylabel=comparison["ylabel"],
           title="composite: differences to %s, the reference" % comparison["names"][0])
    ax.legend(fontsize=8)
    base = os.path.join(outdir, os.path.basename(prefixes[0])) if outdir else prefixes[0]
    path = save_figure(fig, base + "_compare.png")
    plt.close("all")
    print_table(compare_table(comparison))
    return path


# ---------------------------------------------------------------------------
# Fields of a full-field run (VTK ImageData written by fullfield)
# ---------------------------------------------------------------------------

_VTK_TYPES = {"Float64": "f8", "Float32": "f4", "Int32": "i4", "UInt8": "u1"}


def _xml_attribute(tag, key):
    m = re.search(r"[\s<]%s\s*=\s*[\"']([^\"']*)[\"']" % re.escape(key), tag)
    return m.group(1) if m else None


def read_vti(path):
    """The cell arrays of a .vti file of fullfield (raw appended data): (dims (nx, ny, nz), spacing,
    {name: array of shape (nz, ny, nx, components)})."""
    import numpy as np

    def bad(what):
        return ToolError("%s: %s (a .vti file of fullfield --fields was expected)" % (path, what))
    try:
        with open(path, "rb") as f:
            data = f.read()
    except OSError as e:
        raise ToolError("%s cannot be read: %s" % (path, e.strerror))
    start = data.find(b"<AppendedData")
    xml = data[: start if start >= 0 else len(data)].decode("latin-1")
    file_tag = re.search(r"<VTKFile[^>]*>", xml)
    image = re.search(r"<ImageData[^>]*>", xml)
    if not file_tag or _xml_attribute(file_tag.group(0), "type") != "ImageData" or not image:
        raise bad("no VTK ImageData")
    if _xml_attribute(file_tag.group(0), "compressor"):
        raise bad("compressed data")
    try:
        extent = [int(v) for v in _xml_attribute(image.group(0), "WholeExtent").split()]
        spacing = [float(v) for v in (_xml_attribute(image.group(0), "Spacing") or "1 1 1").split()]
    except (AttributeError, ValueError):
        raise bad("no WholeExtent of six integers")
    if len(extent) != 6 or len(spacing) != 3:
        raise bad("no WholeExtent of six integers")
    dims = tuple(extent[2 * i + 1] - extent[2 * i] for i in range(3))
    if min(dims) < 1:
        raise bad("an empty extent")
    order = ">" if _xml_attribute(file_tag.group(0), "byte_order") == "BigEndian" else "<"
    header = {"UInt64": "u8", "UInt32": "u4"}.get(_xml_attribute(file_tag.group(0), "header_type") or "UInt32")
    if header is None:
        raise bad("a header_type other than UInt32 or UInt64")
    base = data.find(b"_", start) + 1 if start >= 0 else 0
    cell_data = re.search(r"<CellData[^>]*>(.*?)</CellData>", xml, re.S)
    if not cell_data or start < 0 or base == 0:
        raise bad("no cell arrays in appended data")
    nvox = dims[0] * dims[1] * dims[2]
    arrays = {}
    for tag in re.findall(r"<DataArray[^>]*>", cell_data.group(1)):
        name, kind = _xml_attribute(tag, "Name"), _VTK_TYPES.get(_xml_attribute(tag, "type") or "")
        components = int(_xml_attribute(tag, "NumberOfComponents") or "1")
        if _xml_attribute(tag, "format") != "appended" or kind is None or name is None:
            raise bad("the array %s is not appended Float64, Float32, Int32 or UInt8" % name)
        offset = base + int(_xml_attribute(tag, "offset") or "0")
        size = np.dtype(header).itemsize
        values = nvox * components * np.dtype(kind).itemsize
        if offset + size + values > len(data):
            raise bad("the array %s is truncated" % name)
        declared = int(np.frombuffer(data, dtype=order + header, count=1, offset=offset)[0])
        if declared != values:
            raise bad("the array %s declares %d bytes, its extent needs %d" % (name, declared, values))
        array = np.frombuffer(data, dtype=order + kind, count=nvox * components, offset=offset + size)
        arrays[name] = array.astype(float).reshape(dims[2], dims[1], dims[0], components)
    return dims, spacing, arrays


def equivalent_field(name, array):
    """The scalar drawn of a field, and its label: von Mises of a stress, the equivalent strain of a strain (6
    components in the order 11, 22, 33, 12, 23, 13, shears times sqrt(2)), a one-component field itself."""
    import numpy as np
    if array.shape[-1] == 1:
        words = {"p": "accumulated plastic strain p (-)"}
        return array[..., 0], words.get(name, name)
    if array.shape[-1] != 6:
        raise ToolError("the field %s has %d components: 1 or 6 (a symmetric tensor) can be drawn" % (name, array.shape[-1]))
    mean = array[..., :3].sum(axis=-1, keepdims=True) / 3.0
    deviator2 = ((array[..., :3] - mean) ** 2).sum(axis=-1) + (array[..., 3:] ** 2).sum(axis=-1)
    if name == "strain":
        return np.sqrt(2.0 / 3.0 * deviator2), "equivalent strain of %s (-)" % name
    return np.sqrt(1.5 * deviator2), "von Mises %s (units of the input's moduli: MPa in the examples)" % name


_AXES = {"x": 0, "y": 1, "z": 2}


def mid_plane(values, axis):
    """The mid-plane layer normal to axis of an (nz, ny, nx) array: (image rows by columns, its layer, the two
    in-plane axes as (horizontal, vertical) indices 0..2)."""
    a = _AXES[axis]
    n = values.shape[2 - a]
    layer = n // 2
    if a == 2:
        return values[layer, :, :], layer, (0, 1)
    if a == 1:
        return values[:, layer, :], layer, (0, 2)
    return values[:, :, layer], layer, (1, 2)


def plot_slice(path, field="stress", axis="z", outdir=None):
    """PNG of the mid-plane slice normal to axis of a field of a .vti file; returns the PNG's path."""
    if axis not in _AXES:
        raise ToolError("--axis takes x, y or z, not '%s'" % axis)
    dims, spacing, arrays = read_vti(path)
    if field not in arrays:
        raise ToolError("%s has no field %s (it has: %s)" % (path, field, ", ".join(sorted(arrays))))
    values, label = equivalent_field(field, arrays[field])
    image, layer, (h, v) = mid_plane(values, axis)
    plt = pyplot()
    fig, axes = plt.subplots(figsize=(6.4, 5.2))
    names = "xyz"
    extent = (0, dims[h] * spacing[h], 0, dims[v] * spacing[v])
    shown = axes.imshow(image, origin="lower", extent=extent, interpolation="nearest", cmap="viridis")
    bar = fig.colorbar(shown, ax=axes)
    bar.set_label(label)
    a = _AXES[axis]
    axes.set(xlabel="%s (cell lengths)" % names[h], ylabel="%s (cell lengths)" % names[v])
    axes.set_title("%s: %s at %s = %.4g (layer %d of %d)" % (os.path.basename(path), label.split(" (")[0], axis,
                                                            (layer + 0.5) * spacing[a], layer, dims[a]), fontsize=10)
    stem = os.path.splitext(os.path.basename(path))[0] if outdir else os.path.splitext(path)[0]
    out = os.path.join(outdir, stem) if outdir else stem
    result = save_figure(fig, "%s_%s_%s.png" % (out, field, axis))
    plt.close("all")
    return result

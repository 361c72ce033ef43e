"""mfh-csv: clean, unique column names and the values as written, for result files of both programs."""
import csv
import os
import unittest

import numpy

import support

STRAIN_STRESS = ["time", "strn_11", "strn_22", "strn_33", "strs_11", "strs_22", "strs_33",
                 "strn_12_eng", "strn_23_eng", "strn_13_eng", "strs_12_true", "strs_23_true", "strs_13_true"]
HALVORN_PHASE = STRAIN_STRESS + ["p", "strseq", "eqstrn", "pstrn_11", "pstrn_12_eng", "intgexp_0_11",
                                 "intgexp_last_11", "intstrsexp_0_11", "intstrsexp_last_11", "instrnrate_11"]
HALVORN_MACRO = STRAIN_STRESS + ["strseq", "eqstrn", "intstrnexp_0_11", "intstrnexp_last_11",
                                 "eigenstrnmacro_11", "intstrnmacro"]
RESIDUAL = ["strn_res_11", "strn_res_22", "strn_res_33", "strs_res_11", "strs_res_22", "strs_res_33",
            "strn_res_12_eng", "strn_res_23_eng", "strn_res_13_eng", "strs_res_12_true", "strs_res_23_true",
            "strs_res_13_true", "eqstrn_res", "strseq_res"]
DREVIK_PHASE = STRAIN_STRESS + ["p", "strseq", "eqstrn", "pstrn_11", "pstrn_22", "pstrn_33", "pstrn_12_eng",
                                "pstrn_23_eng", "pstrn_13_eng"] + RESIDUAL
DREVIK_MACRO = STRAIN_STRESS + ["strseq", "eqstrn"] + RESIDUAL


def raw_rows(path):
    """The value tokens of a result file, read without the tools' parser."""
    with open(path) as f:
        return [line.rstrip("\n").rstrip(" ").split("\t") for line in f.readlines()[1:]]


class CsvOfResultFiles(unittest.TestCase):
    def convert(self, path):
        r = support.tool("mfh-csv", path)
        self.assertEqual(r.returncode, 0, r.stdout)
        out = os.path.splitext(path)[0] + ".csv"
        self.assertEqual(r.stdout.strip(), out)
        return out

    def check(self, res, names):
        out = self.convert(res)
        with open(out, newline="") as f:
            rows = list(csv.reader(f))
        self.assertEqual(rows[0], names)
        self.assertEqual(rows[1:], raw_rows(res))
        # A reader that turns a header row into field names keeps them unchanged.
        table = numpy.genfromtxt(out, delimiter=",", names=True)
        self.assertEqual(list(table.dtype.names), names)
        self.assertEqual(len(numpy.atleast_1d(table)), len(rows) - 1)

    @support.needs_halvorn
    def test_halvorn_files_of_a_composite_and_a_homogeneous_study(self):
        d, (composite, homogeneous) = support.halvorn_studies(
            self, os.path.join(support.HERE, "elastic_spheres.dat"),
            os.path.join(support.HALVORN_EXAMPLES, "ep_uniaxial_tension.dat"))
        self.check(os.path.join(d, composite + "_macro.res"), HALVORN_MACRO)
        for suffix in ("_inmtx.res", "_inicl.res", "_mtxonly.res", "_iclonly.res"):
            self.check(os.path.join(d, composite + suffix), HALVORN_PHASE)
        self.check(os.path.join(d, homogeneous + ".res"), HALVORN_PHASE)

    def test_drevik_files(self):
        d = support.temp_dir(self)
        cases = [("homogeneous.res", support.DREVIK_HOMOGENEOUS_HEADER, DREVIK_PHASE, True),
                 ("study_inmtx.res", support.DREVIK_MATRIX_HEADER, DREVIK_PHASE, True),
                 ("study_inicl.res", support.DREVIK_INCLUSION_HEADER, DREVIK_PHASE, True),
                 ("study_macro.res", support.DREVIK_MACRO_HEADER, DREVIK_MACRO, False)]
        for name, header, names, phase in cases:
            with self.subTest(name):
                path = os.path.join(d, name)
                # Column j of row i holds j + i/100, so a shifted column shows.
                rows = [[j + i / 100.0 for j in range(1, len(names) + 1)] for i in range(3)]
                support.write_drevik_file(path, header, rows, phase)
                self.check(path, names)

    def test_unreadable_files_give_one_line_and_status_1(self):
        d = support.temp_dir(self)
        header = "#1: time  #2: strn[0]  #3: strs[0]\n"
        cases = [("short.res", header + "0\t0\t0\n1\t2\n", "short.res line 3: 2 values, the header names 3 columns"),
                 ("text.res", header + "0\t0\tnan?\n", "text.res line 2: 'nan?' is not a number"),
                 ("noheader.res", "0\t0\t0\n", "noheader.res: the first line is not a result header (#1: time ...)"),
                 ("empty.res", "", "empty.res is empty")]
        for name, content, message in cases:
            with self.subTest(name):
                path = os.path.join(d, name)
                with open(path, "w") as f:
                    f.write(content)
                r = support.tool("mfh-csv", path)
                self.assertEqual(r.returncode, 1)
                self.assertEqual(r.stdout, "mfh-csv: error: %s\n" % path.replace(name, message))
                self.assertFalse(os.path.exists(os.path.splitext(path)[0] + ".csv"))


if __name__ == "__main__":
    unittest.main()

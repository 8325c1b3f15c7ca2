#!/usr/bin/env python3
"""Sets every formula of formulas.tsv with LuaLaTeX in display style at 20 pt and writes the
width, height and depth of its box (in TeX points) to the reference fixture."""
import argparse
import pathlib
import re
import subprocess
import sys
import tempfile

PREAMBLE = r"""\documentclass{article}
\usepackage{amsmath}
\usepackage{unicode-math}
\setmathfont{%(font)s}[Path=%(fontdir)s/]
\newbox\vontelbox
\newcommand\vontelmeasure[2]{%%
  \setbox\vontelbox=\hbox{$\displaystyle #2$}%%
  \typeout{VONTELREF #1 \the\wd\vontelbox\space\the\ht\vontelbox\space\the\dp\vontelbox}}
\begin{document}
\fontsize{20}{24}\selectfont
\nulldelimiterspace=0pt
"""

LINE = re.compile(r"^VONTELREF (\d+) (-?[\d.]+)pt (-?[\d.]+)pt (-?[\d.]+)pt$", re.M)


def read_formulas(path):
    formulas = []
    for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
        if not line.strip() or line.startswith("#"):
            continue
        kind, sep, latex = line.partition("\t")
        if not sep or not latex.strip():
            sys.exit(f"{path}:{number}: expected a kind, a tab and the LaTeX")
        formulas.append((kind.strip(), latex.strip()))
    return formulas


def main():
    here = pathlib.Path(__file__).resolve().parent
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--formulas", type=pathlib.Path, default=here / "formulas.tsv")
    parser.add_argument("--font", type=pathlib.Path,
                        default=pathlib.Path("/usr/share/texmf/fonts/opentype/public/lm-math/latinmodern-math.otf"))
    parser.add_argument("--output", type=pathlib.Path,
                        default=here.parent.parent / "tests/math/fixtures/tex-reference.tsv")
    args = parser.parse_args()

    formulas = read_formulas(args.formulas)
    font = args.font.resolve()
    if not font.is_file():
        sys.exit(f"math font not found: {font}")

    body = PREAMBLE % {"font": font.name, "fontdir": font.parent}
    body += "".join(f"\\vontelmeasure{{{i}}}{{{latex}}}\n" for i, (_, latex) in enumerate(formulas))
    body += "\\end{document}\n"

    with tempfile.TemporaryDirectory(prefix="texreference-") as tmp:
        tex = pathlib.Path(tmp) / "reference.tex"
        tex.write_text(body, encoding="utf-8")
        # Long log lines unwrapped, so every measurement stays on one line.
        env = {"max_print_line": "100000", "PATH": "/usr/bin:/bin", "HOME": tmp}
        run = subprocess.run(["lualatex", "-interaction=nonstopmode", "-halt-on-error", tex.name],
                             cwd=tmp, env=env, capture_output=True, text=True)
        log = (pathlib.Path(tmp) / "reference.log").read_text(encoding="utf-8", errors="replace")
        if run.returncode != 0:
            sys.stderr.write(log[-4000:])
            sys.exit("lualatex failed")

    measured = {int(m[1]): (m[2], m[3], m[4]) for m in LINE.finditer(log)}
    missing = [latex for i, (_, latex) in enumerate(formulas) if i not in measured]
    if missing:
        sys.exit("no measurement in the log for: " + ", ".join(missing))

    version = next((line for line in log.splitlines() if line.startswith("This is LuaHBTeX") or
                    line.startswith("This is LuaTeX")), "LuaTeX")
    lines = [
        "# Box sizes set by LuaLaTeX (amsmath, unicode-math) in display style at 20 pt with",
        f"# {font.name}, \\nulldelimiterspace=0pt; in TeX points. Written by tools/texreference.",
        f"# {version.strip()}",
        "# kind\tlatex\twidth\theight\tdepth",
    ]
    lines += [f"{kind}\t{latex}\t{measured[i][0]}\t{measured[i][1]}\t{measured[i][2]}"
              for i, (kind, latex) in enumerate(formulas)]
    args.output.write_text("\n".join(lines) + "\n", encoding="utf-8")
    print(f"{len(formulas)} formulas written to {args.output}")


if __name__ == "__main__":
    main()

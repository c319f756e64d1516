#!/usr/bin/python3
"""The table of kvbench's cases with their ratios to the floor and the targets, and a plot.

    /usr/bin/python3 bench/report.py RESULTS.json [--plot PNG] [--table TXT]

(Debian's python3 with python3-matplotlib, see scripts/setup.sh.)

RESULTS.json is what kvbench wrote. Prints one line per case: the median time and its ratio to
the floor of the same group (the tree's floor: the bare scan plus Qt's own show of the same
items) and to the bare loop's first 30 rows, the peak and held memory (above the set-up) and
their ratios, and the targets the case has, with "ok" or "MISSED"; then the targets missed.
--table writes the same text to a file as well.
"""
import argparse
import json
import sys
from collections import defaultdict

STEP_GROUPS = ("list_root", "list_name", "list_search")  # the three steps the list's targets are for
LIST_GROUPS = STEP_GROUPS + ("list_branch",)
SERVER_PREFIX = "pg_"  # pg_list_root ...: the same steps on server books
SERVER_GROUPS = tuple(SERVER_PREFIX + g for g in STEP_GROUPS)
PEERS = ("QTreeWidget",)
SMALL, LARGE = 10_000, 1_000_000  # the book sizes of the list targets (goods)
MIDDLE = 100_000
TREE_FLOOR = "floor (scan+show)"  # the tree's floor: the bare scan plus Qt's own show


def load(path):
    with open(path, encoding="utf-8") as f:
        return json.load(f)["results"]


def ratio(a, b):
    return a / b if a is not None and b and a >= 0 and b > 0 else None


def fmt(x, spec):
    width = int(spec.split(".")[0]) if spec[0].isdigit() else 0
    return format(x, spec) if x is not None else "-".rjust(width)


def at_most(text, a, b, bound):
    x = ratio(a, b)
    return (f"{text} <= {bound:g}x ({x:.2f})" if x is not None else f"{text} <= {bound:g}x",
            x is not None and x <= bound)


def targets(r, floor, group, groups):
    """(text, passed) for each target of the case r against its group's floor and peers."""
    out = []
    name, rows, case = r["group"], r["book_rows"], r["case"]
    median = r["median_s"]
    if (name in LIST_GROUPS or name in SERVER_GROUPS) and case == "longest turn":  # at any size, both providers
        out.append((f"<= 50 ms ({median * 1e3:.1f})", median <= 0.050))
    if name in STEP_GROUPS:
        lazy, first = group.get("QSqlQueryModel"), group.get("floor 30")
        if case == "module" and rows == MIDDLE:
            out.append(at_most("time", median, floor["median_s"], 1.15))
        # Memory is the whole list's: the first screen alone holds next to nothing.
        if case == "module full" and rows == MIDDLE and r["peak_kib"] >= 0:
            out.append(at_most("peak", r["peak_kib"], floor["peak_kib"], 1.2))
        if rows == LARGE and case in ("module", "scroll end", "page down"):
            if lazy:
                out.append(at_most("x lazy model", median, lazy["median_s"], 1.0))
            if first:
                out.append(at_most("x bare 30 rows", median, first["median_s"], 10.0))
        if rows == LARGE and case == "module":
            small = groups.get((name, SMALL), {}).get("module")
            if small:
                out.append(at_most(f"growth from {SMALL // 1000}k", median, small["median_s"], 2.0))
        if rows == LARGE and case == "module full":
            out.append(at_most("x full read", median, floor["median_s"], 0.5))
            if r["peak_kib"] >= 0:
                out.append(at_most("peak", r["peak_kib"], floor["peak_kib"], 0.5))
    if name in SERVER_GROUPS and case == "module":
        # The first screen on a server book against the same step on the book file of that size.
        embedded = groups.get((name[len(SERVER_PREFIX):], rows), {}).get("module")
        if embedded:
            out.append(at_most("x file book", median, embedded["median_s"], 1.5))
        small = groups.get((name, SMALL), {}).get("module")
        if rows == LARGE and small:
            out.append(at_most(f"growth from {SMALL // 1000}k", median, small["median_s"], 2.0))
    if name == "tree" and case == "module":
        out.append(at_most("time", median, floor["median_s"], 1.1))
        held = group.get("floor")
        if rows >= 20000 and r["held_kib"] >= 0 and held:
            out.append(at_most("held x scan", r["held_kib"], held["held_kib"], 2.0))
        for peer in PEERS:
            if peer in group:
                out.append((f"beats {peer} on time", median < group[peer]["median_s"]))
    if name == "walk" and case != "floor":
        out.append(at_most("time", median, floor["median_s"], 2.0))
    if name == "open" and case == "module":
        out.append(at_most("time", median, floor["median_s"], 1.5))
    return out


def with_tree_floor(group):
    """The tree group with its floor: the bare scan plus Qt's show of the same items."""
    if "floor" not in group or "Qt show" not in group:
        return group
    scan, show = group["floor"], group["Qt show"]
    floor = dict(scan, case=TREE_FLOOR, median_s=scan["median_s"] + show["median_s"], peak_kib=-1, held_kib=-1)
    return {TREE_FLOOR: floor, **group}


def grouped(results):
    groups = defaultdict(dict)
    for r in results:
        groups[(r["group"], r["book_rows"])][r["case"]] = r
    return {key: with_tree_floor(g) if key[0] == "tree" else g for key, g in groups.items()}


def table(results):
    groups = grouped(results)
    lines = []
    verdicts = []
    head = (f"{'group':<12} {'rows':>8} {'case':<18} {'median ms':>10} {'x floor':>7} {'x 30 rows':>9} "
            f"{'peak MiB':>9} {'x':>5} {'held MiB':>9} {'x':>5}  targets")
    lines.append(head)
    lines.append("-" * len(head))
    for (name, rows), group in groups.items():
        floor = group.get(TREE_FLOOR) or group["floor"]
        memory_floor = group["floor"]
        first = group.get("floor 30")
        for r in group.values():
            ts = targets(r, floor, group, groups)
            verdicts += [(name, rows, r["case"], text, ok) for text, ok in ts]
            verdict = ", ".join(f"{text} {'ok' if ok else 'MISSED'}" for text, ok in ts)
            lines.append(
                f"{name:<12} {r['rows']:>8} {r['case']:<18} {r['median_s'] * 1e3:>10.2f} "
                f"{fmt(ratio(r['median_s'], floor['median_s']), '7.2f')} "
                f"{fmt(ratio(r['median_s'], first['median_s']) if first else None, '9.1f')} "
                f"{fmt(r['peak_kib'] / 1024 if r['peak_kib'] >= 0 else None, '9.1f')} "
                f"{fmt(ratio(r['peak_kib'], memory_floor['peak_kib']), '5.2f')} "
                f"{fmt(r['held_kib'] / 1024 if r['held_kib'] >= 0 else None, '9.1f')} "
                f"{fmt(ratio(r['held_kib'], memory_floor['held_kib']), '5.2f')}  {verdict}")
    # Linearity of the walks: time per item at each size against the smallest size.
    walks = sorted((k[1], g) for k, g in groups.items() if k[0] == "walk")
    if len(walks) > 1:
        lines.append("")
        lines.append("walks, time per item against the smallest tree (1.00 = linear):")
        base_rows, base = walks[0]
        for rows, g in walks:
            per = ", ".join(
                f"{c} {(g[c]['median_s'] / rows) / (base[c]['median_s'] / base_rows):.2f}" for c in g)
            lines.append(f"  {rows:>6} items: {per}")
    lines.append("")
    lines.append("targets missed:")
    missed = [v for v in verdicts if not v[4]]
    lines += [f"  {g} {rows} {case}: {text}" for g, rows, case, text, _ in missed] or ["  none"]
    return "\n".join(lines), len(missed), len(verdicts)


def plot(results, path):
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    colours = {"floor": "black", "floor 30": "grey", "module": "tab:blue", "module full": "tab:purple",
               "scroll end": "tab:cyan", "page down": "tab:olive", "QSqlQueryModel": "tab:orange",
               "QTreeWidget": "tab:red", "FindItemBySortID": "tab:blue", "built": "tab:blue",
               "Qt show": "tab:green", TREE_FLOOR: "black"}
    styles = {"list_root": "-", "list_name": "--", "list_search": ":"}
    fig, ((ax_list, ax_first), (ax_tree, ax_mem)) = plt.subplots(2, 2, figsize=(15, 11))
    tree_floors = [g[TREE_FLOOR] for (name, _), g in grouped(results).items() if name == "tree" and TREE_FLOOR in g]

    def series(group, case, key, scale, source=results):
        pts = sorted((r["rows"], r[key] * scale) for r in source
                     if r["group"] == group and r["case"] == case and r[key] > 0)
        return [p[0] for p in pts], [p[1] for p in pts]

    def draw(ax, group, case, style, label, key="median_s", scale=1e3, marker="o", source=results):
        x, y = series(group, case, key, scale, source)
        if x:
            ax.plot(x, y, style, marker=marker, color=colours[case], label=label)

    for group, style in styles.items():
        step = group[5:]
        for case in ("floor 30", "module"):
            draw(ax_first, SERVER_PREFIX + group, case, style, f"server {case} ({step})", marker="s")
        for case in ("floor", "module full", "QSqlQueryModel"):
            draw(ax_list, group, case, style, f"{case} ({step})")
        for case in ("floor 30", "module", "QSqlQueryModel", "scroll end", "page down"):
            draw(ax_first, group, case, style, f"{case} ({step})")
        for case in ("floor", "module", "QSqlQueryModel"):
            draw(ax_mem, group, case, style, f"{case} ({step})", "peak_kib", 1 / 1024)
    draw(ax_tree, "tree", TREE_FLOOR, "-", "tree: floor, bare scan + Qt's show", source=tree_floors)
    for case in ("module", "QTreeWidget"):
        draw(ax_tree, "tree", case, "-", f"tree: {case}")
    for case in ("floor", "module", "QTreeWidget"):
        draw(ax_mem, "tree", case, "-.", f"tree: {case}", "peak_kib", 1 / 1024, "s")
    for case, label in (("built", "tree: built, not shown"), ("Qt show", "tree: Qt's bare show of the shown items")):
        draw(ax_tree, "tree", case, ":", label)
    for case, label in (("floor", "walk: bare pointer walk"), ("FindItemBySortID", "walk: FindItemBySortID x10")):
        draw(ax_tree, "walk", case, "--", label, marker="^")

    for ax, title, xlabel, ylabel in (
            (ax_list, "Goods list: click to the whole list painted", "rows listed", "median time, ms"),
            (ax_first, "Goods list: click to the first screen painted; scrolls", "rows listed", "median time, ms"),
            (ax_tree, "Category tree: built and shown; walks over 10 trees", "categories", "median time, ms"),
            (ax_mem, "Peak memory above the set-up", "rows (goods listed, categories)", "MiB")):
        ax.set_title(title)
        ax.set_xlabel(xlabel)
        ax.set_ylabel(ylabel)
        ax.set_xscale("log")
        ax.set_yscale("log")
        ax.grid(True, which="both", alpha=0.3)
        if ax.get_legend_handles_labels()[0]:  # a narrowed run leaves panels empty
            ax.legend(fontsize=7)
    fig.tight_layout()
    fig.savefig(path, dpi=100)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("results")
    parser.add_argument("--plot", help="PNG file to draw")
    parser.add_argument("--table", help="text file to write the table to")
    args = parser.parse_args()
    results = load(args.results)
    text, missed, total = table(results)
    text += f"\n\n{total - missed} of {total} targets met, {missed} missed\n"
    print(text, end="")
    if args.table:
        with open(args.table, "w", encoding="utf-8") as f:
            f.write(text)
    if args.plot:
        plot(results, args.plot)
        print(f"plot: {args.plot}")
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/python3
"""The table of kvbench's cases with their ratios to the floor and the targets, and a plot.

    /usr/bin/python3 bench/report.py RESULTS.json [--plot docs/bench/bench.png]

(Debian's python3 with python3-matplotlib, see scripts/setup.sh.)

RESULTS.json is what `kvbench --out` wrote. Prints one line per case: the median time and its
ratio to the floor of the same group, the peak and held memory (above the set-up) and their
ratios, and the target the case has, if any, with "ok" or "MISSED".
"""
import argparse
import json
import sys
from collections import defaultdict

LIST_GROUPS = ("list_root", "list_name", "list_search")
PEERS = ("QSqlQueryModel", "QTableWidget", "QTreeWidget")


def load(path):
    with open(path, encoding="utf-8") as f:
        return json.load(f)["results"]


def ratio(a, b):
    return a / b if a is not None and b and a >= 0 and b > 0 else None


def fmt(x, spec):
    width = int(spec.split(".")[0]) if spec[0].isdigit() else 0
    return format(x, spec) if x is not None else "-".rjust(width)


def targets(r, floor, group):
    """(text, passed) for each target of the case r against its group's floor and peers."""
    out = []
    t = ratio(r["median_s"], floor["median_s"])
    peak = ratio(r["peak_kib"], floor["peak_kib"])
    held = ratio(r["held_kib"], floor["held_kib"])
    if r["group"] in LIST_GROUPS and r["case"] == "module":
        out.append(("time <= 1.15x", t is not None and t <= 1.15))
        if peak is not None:
            out.append(("peak <= 1.2x", peak <= 1.2))
    if r["group"] == "tree" and r["case"] == "module" and r["book_rows"] >= 20000:
        out.append(("time <= 1.3x", t is not None and t <= 1.3))
        if held is not None:
            out.append(("held <= 2x", held <= 2.0))
    if r["group"] == "walk" and r["case"] != "floor":
        out.append(("time <= 2x", t is not None and t <= 2.0))
    if r["group"] == "open" and r["case"] == "module":
        out.append(("time <= 1.5x", t is not None and t <= 1.5))
    if r["case"] in ("module",) and r["group"] in LIST_GROUPS + ("tree",):
        for peer in group.values():
            if peer["case"] in PEERS:
                out.append((f"beats {peer['case']} on time", r["median_s"] < peer["median_s"]))
                if r["peak_kib"] > 0 and peer["peak_kib"] > 0:
                    out.append((f"beats {peer['case']} on peak", r["peak_kib"] < peer["peak_kib"]))
    return out


def table(results):
    groups = defaultdict(dict)
    for r in results:
        groups[(r["group"], r["book_rows"])][r["case"]] = r
    lines = []
    missed = 0
    head = f"{'group':<12} {'rows':>8} {'case':<21} {'median ms':>10} {'x floor':>7} {'peak MiB':>9} {'x':>5} {'held MiB':>9} {'x':>5}  targets"
    lines.append(head)
    lines.append("-" * len(head))
    for (name, _), group in groups.items():
        floor = group["floor"]
        for r in group.values():
            ts = targets(r, floor, group)
            missed += sum(1 for _, ok in ts if not ok)
            verdict = ", ".join(f"{text} {'ok' if ok else 'MISSED'}" for text, ok in ts)
            lines.append(
                f"{name:<12} {r['rows']:>8} {r['case']:<21} {r['median_s'] * 1e3:>10.2f} "
                f"{fmt(ratio(r['median_s'], floor['median_s']), '7.2f')} "
                f"{fmt(r['peak_kib'] / 1024 if r['peak_kib'] >= 0 else None, '9.1f')} "
                f"{fmt(ratio(r['peak_kib'], floor['peak_kib']), '5.2f')} "
                f"{fmt(r['held_kib'] / 1024 if r['held_kib'] >= 0 else None, '9.1f')} "
                f"{fmt(ratio(r['held_kib'], floor['held_kib']), '5.2f')}  {verdict}")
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
    return "\n".join(lines), missed


def plot(results, path):
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    colours = {"floor": "black", "module": "tab:blue", "QSqlQueryModel": "tab:orange",
               "QTableWidget": "tab:red", "QTreeWidget": "tab:red", "FindItemBySortID": "tab:blue",
               "built": "tab:blue", "Qt show": "tab:green"}
    styles = {"list_root": "-", "list_name": "--", "list_search": ":"}
    fig, (ax_list, ax_tree, ax_mem) = plt.subplots(1, 3, figsize=(17, 5.5))

    def series(group, case, key, scale):
        pts = sorted((r["rows"], r[key] * scale) for r in results
                     if r["group"] == group and r["case"] == case and r[key] > 0)
        return [p[0] for p in pts], [p[1] for p in pts]

    for group, style in styles.items():
        for case in ("floor", "module", "QSqlQueryModel", "QTableWidget"):
            x, y = series(group, case, "median_s", 1e3)
            if x:
                ax_list.plot(x, y, style, marker="o", color=colours[case], label=f"{case} ({group[5:]})")
            x, y = series(group, case, "peak_kib", 1 / 1024)
            if x:
                ax_mem.plot(x, y, style, marker="o", color=colours[case], label=f"{case} ({group[5:]})")
    for case in ("floor", "module", "QTreeWidget"):
        x, y = series("tree", case, "median_s", 1e3)
        if x:
            ax_tree.plot(x, y, "-", marker="o", color=colours[case], label=f"tree: {case}")
        x, y = series("tree", case, "peak_kib", 1 / 1024)
        if x:
            ax_mem.plot(x, y, "-.", marker="s", color=colours[case], label=f"tree: {case}")
    for case, label in (("built", "tree: built, not shown"), ("Qt show", "tree: Qt's bare show of the shown items")):
        x, y = series("tree", case, "median_s", 1e3)
        if x:
            ax_tree.plot(x, y, ":", marker="o", color=colours[case], label=label)
    for case, label in (("floor", "walk: bare pointer walk"), ("FindItemBySortID", "walk: FindItemBySortID x10")):
        x, y = series("walk", case, "median_s", 1e3)
        if x:
            ax_tree.plot(x, y, "--", marker="^", color=colours[case], label=label)

    ax_list.set_title("Goods list: click to first paint")
    ax_list.set_xlabel("rows listed")
    ax_list.set_ylabel("median time, ms")
    ax_tree.set_title("Category tree: built and shown; walks over 10 trees")
    ax_tree.set_xlabel("categories")
    ax_tree.set_ylabel("median time, ms")
    ax_mem.set_title("Peak memory above the set-up")
    ax_mem.set_xlabel("rows (goods listed, categories)")
    ax_mem.set_ylabel("MiB")
    for ax in (ax_list, ax_tree, ax_mem):
        ax.set_xscale("log")
        ax.set_yscale("log")
        ax.grid(True, which="both", alpha=0.3)
        ax.legend(fontsize=7)
    fig.tight_layout()
    fig.savefig(path, dpi=110)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("results")
    parser.add_argument("--plot", help="PNG file to draw")
    args = parser.parse_args()
    results = load(args.results)
    text, missed = table(results)
    print(text)
    print(f"\n{missed} target(s) missed")
    if args.plot:
        plot(results, args.plot)
        print(f"plot: {args.plot}")
    return 0


if __name__ == "__main__":
    sys.exit(main())

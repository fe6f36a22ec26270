// Turns the benchmark's passes per second into lines per second and sets each parser of ours
// against chrono-node. Figures from the mean (as the table above prints them) and from the
// median, which a busy machine disturbs less.
import { readFileSync } from "node:fs";

const report = JSON.parse(readFileSync(process.argv[2], "utf8"));
const rows = report.files
  .flatMap((file) => file.groups)
  .flatMap((group) => group.benchmarks)
  .map((benchmark) => {
    const lines = Number(
      /(\d+) lines per pass/.exec(benchmark.name)?.[1] ?? Number.NaN,
    );
    return {
      name: benchmark.name.replace(/, \d+ lines per pass$/, ""),
      mean: benchmark.hz * lines,
      median: (lines / benchmark.median) * 1000,
    };
  });

const reference = rows.find((row) => row.name.startsWith("chrono-node"));
const format = (value) =>
  Math.round(value).toLocaleString("en-US").padStart(12);
const ratio = (value, base) =>
  base ? `${(value / base).toFixed(1)}×`.padStart(8) : "";

console.log("");
console.log(
  `${"parser".padEnd(62)}${"lines/s mean".padStart(12)}${"vs chrono".padStart(10)}${"lines/s median".padStart(16)}${"vs chrono".padStart(10)}`,
);
for (const row of rows) {
  console.log(
    `${row.name.padEnd(62)}${format(row.mean)}${ratio(row.mean, reference?.mean).padStart(10)}` +
      `${format(row.median).padStart(16)}${ratio(row.median, reference?.median).padStart(10)}`,
  );
}
// Every row of ours, a new day on every pass included, is held to the same target; the median
// is the figure judged, as a busy machine disturbs it less.
const TARGET = 20;
const ours = rows.filter((row) => row !== reference);
const missed = ours.filter(
  (row) => !(reference && row.median / reference.median >= TARGET),
);
console.log(
  `\ntarget: at least ${TARGET}× chrono-node (median) on every row of ours, a new day every pass included -> ` +
    (missed.length === 0
      ? "within target"
      : `over target (${missed.map((row) => row.name).join("; ")})`),
);

// Starts the local service on a scratch data folder, writes 1,000 days of diary with titles for a
// new account, serves the built client and times two draws of the diary archive: the list after
// pressing the archive tab, and the year view of the theme calendar after pressing "年度".
import { call, printRuns, startPageBench } from "../lib/page-bench.mjs";

const TARGET_MS = 100;
const DAYS = 1000;
const ZONE = "Asia/Shanghai";

/** The day `back` days before `today`, on the calendar. */
function dayBefore(today, back) {
  const [y, m, d] = today.split("-").map(Number);
  return new Date(Date.UTC(y, m - 1, d) - back * 86_400_000)
    .toISOString()
    .slice(0, 10);
}

/** Clicks a button found by its text and resolves once `selector` matches `count` elements. */
function drawAfterClick({ label, selector, count, mark, measure }) {
  performance.clearMarks();
  performance.clearMeasures();
  const button = [...document.querySelectorAll("button")].find(
    (b) => b.textContent?.trim() === label,
  );
  if (!button) throw new Error(`no button ${label}`);
  performance.mark(mark);
  button.click();
  const deadline = performance.now() + 20_000;
  return new Promise((resolve, reject) => {
    const check = () => {
      if (document.querySelectorAll(selector).length < count) {
        if (performance.now() > deadline)
          reject(new Error(`${selector} not drawn within 20 s`));
        else requestAnimationFrame(check);
        return;
      }
      requestAnimationFrame(() =>
        setTimeout(
          () => resolve(performance.measure(measure, mark).duration),
          0,
        ),
      );
    };
    requestAnimationFrame(check);
  });
}

const bench = await startPageBench({ name: "diary-archive" });
try {
  const session = await bench.register();
  const today = new Intl.DateTimeFormat("en-CA", { timeZone: ZONE }).format(
    new Date(),
  );
  // The last 1,000 days up to today, so the whole of last year is written.
  const days = Array.from({ length: DAYS }, (_, i) => dayBefore(today, i));
  for (const [i, day] of days.entries()) {
    await call(
      "PUT",
      `/daily-reviews/${day}`,
      { content: `<p>第 ${i + 1} 天：读书、散步，写下一点想法。</p>` },
      session.token,
    );
    if (i % 5 === 0)
      await call(
        "PUT",
        `/day-themes/${day}`,
        { theme: `主题 ${i + 1}`, is_ai_generated: false, level: i % 4 },
        session.token,
      );
  }
  const { page } = await bench.openPage(session, { zone: ZONE });
  const lastYear = Number(today.slice(0, 4)) - 1;
  const yearDays = days.filter(
    (d) => Number(d.slice(0, 4)) === lastYear,
  ).length;

  const list = await bench.traceRuns(
    page,
    () =>
      page.evaluate(drawAfterClick, {
        label: "时光",
        selector: '[data-testid="archive-list"] .entry-row',
        count: Math.min(200, days.length),
        mark: "open-archive",
        measure: "archive-drawn",
      }),
    {
      startMark: "open-archive",
      endMark: "archive-drawn",
      before: async () => {
        await page.goto(`${bench.origin}/diary?tab=weekly`);
        await page.getByRole("textbox", { name: "反思" }).waitFor();
        await page.waitForLoadState("networkidle");
      },
    },
  );
  printRuns({
    title: `diary archive: the list of ${days.length} written days`,
    span: [
      'span: from the press on "时光" until the frame after the first 200 rows are drawn;',
    ],
    runs: list,
    targetMs: TARGET_MS,
  });

  const year = await bench.traceRuns(
    page,
    () =>
      page.evaluate(drawAfterClick, {
        label: "年度",
        selector: '[data-testid="calendar-year"] .cell:not(.empty)',
        count: 365,
        mark: "open-year",
        measure: "year-drawn",
      }),
    {
      startMark: "open-year",
      endMark: "year-drawn",
      before: async () => {
        await page.goto(`${bench.origin}/diary?tab=archive`);
        await page
          .locator('[data-testid="archive-list"] .entry-row')
          .first()
          .waitFor();
        await page.waitForLoadState("networkidle");
        await page.getByRole("button", { name: "复盘视图" }).click();
        await page.getByTestId("calendar-month").waitFor();
        await page.getByRole("button", { name: "上一年" }).click();
        await page.waitForLoadState("networkidle");
      },
    },
  );
  printRuns({
    title: `diary archive: the year view of the theme calendar, last year (${yearDays} written days)`,
    span: [
      'span: from the press on "年度" until the frame after the twelve months are drawn;',
    ],
    runs: year,
    targetMs: TARGET_MS,
  });
} finally {
  await bench.stop();
}

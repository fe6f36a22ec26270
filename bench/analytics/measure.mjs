// A year of 20,000 records: how long the service takes to answer each tab's request, and how much
// main-thread script it takes the analytics page to draw each tab for the first time.
import { performance } from "node:perf_hooks";
import { API, call, printRuns, startPageBench } from "../lib/page-bench.mjs";

const RECORDS = 20_000;
const DAYS = 365;
const SERVICE_TARGET_MS = 100;
const DRAW_TARGET_MS = 150;
const SERVICE_RUNS = 9;
const ZONE = "Europe/Berlin";
const TAGS = [
  "工作/项目A",
  "工作/会议",
  "学习/英语",
  "学习",
  "运动/跑步",
  "生活/家务",
  "阅读",
  "",
];
const CITIES = [
  { latitude: 31.23, longitude: 121.47, label: "上海" },
  { latitude: 39.9, longitude: 116.4, label: "北京" },
  { latitude: 30.27, longitude: 120.16, label: "杭州" },
];

function isoDate(ms) {
  return new Date(ms).toISOString().slice(0, 10);
}

/** 20,000 records of 6 to 20 minutes spread over the 365 days that end yesterday. */
function yearOfRecords() {
  const perDay = Math.ceil(RECORDS / DAYS);
  const firstDay =
    Date.UTC(
      new Date().getUTCFullYear(),
      new Date().getUTCMonth(),
      new Date().getUTCDate(),
    ) -
    DAYS * 86_400_000;
  const list = [];
  for (let i = 0; i < RECORDS; i++) {
    const day = Math.floor(i / perDay);
    const slot = i % perDay;
    const start =
      firstDay + day * 86_400_000 + 6 * 3_600_000 + slot * 20 * 60_000;
    const tag = TAGS[i % TAGS.length];
    list.push({
      startTime: new Date(start).toISOString(),
      endTime: new Date(start + (6 + (i % 15)) * 60_000).toISOString(),
      content: `记录 ${i}`,
      tags: tag ? [tag] : [],
      rating: i % 7 === 0 ? 4 : 0,
      captureLocation: {
        ...CITIES[i % CITIES.length],
        accuracy: 30,
        source: "browser",
        capturedAt: new Date(start).toISOString(),
      },
    });
  }
  return {
    list,
    start: isoDate(firstDay),
    end: isoDate(firstDay + (DAYS - 1) * 86_400_000),
  };
}

async function timeRequest(path, token) {
  const times = [];
  for (let run = 0; run < SERVICE_RUNS + 1; run++) {
    const began = performance.now();
    const response = await fetch(`${API}${path}`, {
      headers: { Authorization: `Bearer ${token}` },
    });
    const body = await response.json();
    if (!body.success) throw new Error(`${path}: ${body.message}`);
    if (run > 0) times.push(performance.now() - began);
  }
  times.sort((a, b) => a - b);
  return {
    median: times[Math.floor(times.length / 2)],
    max: times[times.length - 1],
  };
}

/** Shows the year through the custom range and resolves once the tab shows the year's figures, a frame later. */
function drawTab({ start, end, tab, headline }) {
  const ready = {
    ov: () => document.querySelector('[data-testid="ov-where-table"] tbody tr'),
    rh: () => document.querySelector('[data-testid="rh-peaks"] li'),
    tag: () => document.querySelector('[data-testid="footprint-ranking"] li'),
    // The figures and the focus tasks (a table, or the note that there are none).
    todo: () =>
      document.querySelector('[data-testid="todo-card-rate"]') &&
      document.querySelector(
        '[data-testid="todo-focus-table"], [data-testid="todo-focus-empty"]',
      ),
  }[tab];
  performance.clearMarks();
  performance.clearMeasures();
  const before = document.querySelector(
    '[data-testid="analytics-headline"]',
  )?.textContent;
  performance.mark("tab-start");
  if (headline === null) {
    // The first time: confirm the year's dates in the custom range form.
    const [from, to] = document.querySelectorAll('.an-custom input[type="date"]');
    for (const [field, value] of [
      [from, start],
      [to, end],
    ]) {
      field.value = value;
      field.dispatchEvent(new Event("input", { bubbles: true }));
    }
    document.querySelector('.an-custom button[type="submit"]').click();
  } else {
    // The custom range keeps its confirmed dates: choosing it again loads the year.
    const select = document.querySelector('[data-testid="analytics-period"]');
    select.value = "customRange";
    select.dispatchEvent(new Event("change", { bubbles: true }));
  }
  const deadline = performance.now() + 30_000;
  return new Promise((resolve, reject) => {
    const check = () => {
      const text = document.querySelector(
        '[data-testid="analytics-headline"]',
      )?.textContent;
      const shown =
        (headline === null ? text && text !== before : text === headline) &&
        ready();
      if (!shown) {
        if (performance.now() > deadline)
          reject(new Error(`tab ${tab} not drawn after 30 s`));
        else requestAnimationFrame(check);
        return;
      }
      requestAnimationFrame(() =>
        setTimeout(
          () => resolve(performance.measure("tab-drawn", "tab-start").duration),
          0,
        ),
      );
    };
    check();
  });
}

const bench = await startPageBench({ name: "analytics" });
try {
  const session = await bench.register();
  await call(
    "PUT",
    "/auth/profile",
    { settings: { timezone: ZONE } },
    session.token,
  );
  const year = yearOfRecords();
  for (let i = 0; i < year.list.length; i += 5000) {
    await call(
      "POST",
      "/records/batch",
      year.list.slice(i, i + 5000),
      session.token,
    );
  }

  const summaryPath = `/analytics/summary?start=${year.start}&end=${year.end}&today=${year.end}&tz=`;
  const trendPath = `/analytics/tag-trend?path=${encodeURIComponent("工作")}&weeks=12&tz=`;
  const footprintPath = `/analytics/footprint?start=${year.start}&end=${year.end}`;
  const focusPath = `/analytics/focus-records?start=${year.start}&end=${year.end}`;
  console.log(
    `analytics service: one year, ${RECORDS} records, zone ${ZONE}; median and max of ${SERVICE_RUNS} requests`,
  );
  for (const [label, path] of [
    ["overview / rhythm / todos: GET /analytics/summary", summaryPath],
    ["tags: GET /analytics/tag-trend", trendPath],
    ["tags: GET /analytics/footprint", footprintPath],
    ["todos: GET /analytics/focus-records", focusPath],
  ]) {
    const { median, max } = await timeRequest(path, session.token);
    const verdict =
      median <= SERVICE_TARGET_MS ? "within target" : "over target";
    console.log(
      `  ${label}: median ${median.toFixed(1)} ms, max ${max.toFixed(1)} ms (target <= ${SERVICE_TARGET_MS} ms: ${verdict})`,
    );
  }

  const { page } = await bench.openPage(session, { zone: ZONE });
  for (const tab of ["ov", "rh", "tag", "todo"]) {
    await page.goto(`${bench.origin}/analytics?tab=${tab}`);
    await page
      .locator('[data-testid="analytics-period"]')
      .selectOption("customRange");
    await page.locator(".an-custom").waitFor();
    // The headline of the year, read once, tells the timed runs that the year is drawn.
    await page.evaluate(drawTab, {
      start: year.start,
      end: year.end,
      tab,
      headline: null,
    });
    const headline = await page
      .locator('[data-testid="analytics-headline"]')
      .textContent();
    const reset = async () => {
      await page
        .locator('[data-testid="analytics-period"]')
        .selectOption("today");
      // Wait until today's (empty) figures replaced the year's, so each run waits for the year.
      await page.waitForFunction(
        (shown) =>
          document.querySelector('[data-testid="analytics-headline"]')
            ?.textContent !== shown,
        headline,
      );
      await page.waitForLoadState("networkidle");
    };
    await reset();
    const runs = await bench.traceRuns(
      page,
      () =>
        page.evaluate(drawTab, {
          start: year.start,
          end: year.end,
          tab,
          headline,
        }),
      {
        startMark: "tab-start",
        endMark: "tab-drawn",
        between: reset,
      },
    );
    printRuns({
      title: `analytics page, tab ${tab}: first draw of a year of ${RECORDS} records`,
      span: [
        "span: from confirming the period until the frame after the tab shows the year",
        tab === "tag"
          ? "(summary, tag trend and the footprint's cities, all loaded from the service)."
          : tab === "todo"
            ? "(summary and the focus-task records from the local service, reading them and drawing the tab)."
            : "(the summary request to the local service, reading it and drawing the tab).",
      ],
      runs,
      targetMs: DRAW_TARGET_MS,
    });
  }
} finally {
  await bench.stop();
}

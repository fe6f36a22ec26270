import JSZip from "jszip";
import type { APIRequestContext, Download, Page } from "@playwright/test";
import { readFile } from "node:fs/promises";
import { API_BASE } from "./environment";
import { contrastOf } from "./contrast";
import { expect, registerUser, seedSession, test } from "./fixtures";
import type { TestUser } from "./fixtures";

const SHOTS = "../test-results/screenshots";

// Two months in Berlin, where the clocks went back on 2026-10-25 at 03:00.
// The week of 2026-10-19 crosses that change: 学习 3h, 运动 1.5h.
// Both months: 学习 4h, 工作 3h, 运动 1.5h — 8.5h over five records.
const SHANGHAI = { latitude: 31.23, longitude: 121.47, label: "上海" };
const BEIJING = { latitude: 39.9, longitude: 116.4, label: "北京" };
const RECORDS = [
  [
    "2026-10-19T09:00:00+02:00",
    "2026-10-19T11:00:00+02:00",
    "学习/英语",
    SHANGHAI,
  ],
  ["2026-10-24T10:00:00+02:00", "2026-10-24T11:00:00+02:00", "学习", SHANGHAI],
  ["2026-10-25T10:00:00+01:00", "2026-10-25T11:30:00+01:00", "运动", BEIJING],
  [
    "2026-11-03T14:00:00+01:00",
    "2026-11-03T17:00:00+01:00",
    "工作/项目",
    SHANGHAI,
  ],
  [
    "2026-11-20T20:00:00+01:00",
    "2026-11-20T21:00:00+01:00",
    "学习/英语",
    BEIJING,
  ],
] as const;

async function api<T>(
  request: APIRequestContext,
  user: TestUser,
  method: "post" | "put",
  path: string,
  data: unknown,
) {
  const response = await request[method](`${API_BASE}${path}`, {
    data,
    headers: { Authorization: `Bearer ${user.token}` },
  });
  const body = await response.json();
  expect(
    response.ok() && body.success,
    `${path}: ${JSON.stringify(body)}`,
  ).toBe(true);
  return body.data as T;
}

async function fixture(request: APIRequestContext): Promise<TestUser> {
  const user = await registerUser(request, "林小舟");
  const profile = await api<{ user: Record<string, unknown> }>(
    request,
    user,
    "put",
    "/auth/profile",
    {
      settings: { timezone: "Europe/Berlin" },
    },
  );
  user.user = profile.user ?? user.user;
  await api(
    request,
    user,
    "post",
    "/records/batch",
    RECORDS.map(([startTime, endTime, tag, where]) => ({
      startTime,
      endTime,
      content: `记录 ${tag}`,
      tags: [tag],
      captureLocation: {
        ...where,
        accuracy: 20,
        source: "browser",
        capturedAt: startTime,
      },
    })),
  );
  const done = await api<{ id: number }>(request, user, "post", "/todos", {
    title: "写周报",
    taskDate: "2026-11-03",
  });
  await api(request, user, "put", `/todos/${done.id}`, { status: "completed" });
  await api(request, user, "post", "/todos", {
    title: "整理书架",
    taskDate: "2026-11-04",
  });
  return user;
}

async function choosePeriod(page: Page, start: string, end: string) {
  await page.getByTestId("analytics-period").selectOption("customRange");
  await page.getByLabel("开始日期").fill(start);
  await page.getByLabel("结束日期").fill(end);
  await page.getByRole("button", { name: "确定" }).click();
}

function row(page: Page, tag: string) {
  return page
    .getByTestId("ov-where-table")
    .locator(`tr[data-tag="${tag}"] td[data-col="minutes"]`);
}

async function saved(download: Download): Promise<Buffer> {
  return readFile((await download.path())!);
}

function csvRows(text: string): string[][] {
  // RFC 4180 reader: quoted fields, doubled quotes, commas inside quotes.
  const rows: string[][] = [];
  let field = "";
  let fields: string[] = [];
  let quoted = false;
  for (let i = 0; i < text.length; i++) {
    const c = text[i];
    if (quoted) {
      if (c === '"' && text[i + 1] === '"') ((field += '"'), i++);
      else if (c === '"') quoted = false;
      else field += c;
    } else if (c === '"') quoted = true;
    else if (c === ",") (fields.push(field), (field = ""));
    else if (c === "\n")
      (fields.push(field), rows.push(fields), (fields = []), (field = ""));
    else field += c;
  }
  fields.push(field);
  rows.push(fields);
  return rows.filter((r) => r.some((f) => f !== ""));
}

const minutesOfCsv = (text: string) =>
  csvRows(text.replace(/^\uFEFF/, ""))
    .filter((r) => /^\d{4}\/\d+\/\d+$/.test(r[0]) && r.length === 6)
    .reduce((sum, r) => sum + Number(r[5]), 0);

test("analytics shows the fixture's totals by tag and period, its cities, and exports them", async ({
  page,
  request,
}) => {
  test.setTimeout(60_000);
  const user = await fixture(request);
  await seedSession(page, user);
  await page.addInitScript(() =>
    localStorage.setItem("corvalesse-theme-intro-20261015", "done"),
  );
  await page.goto("/analytics");

  // A week starting on Monday that crosses the clock change.
  await choosePeriod(page, "2026-10-19", "2026-10-25");
  await expect(page.getByTestId("ov-card-total")).toContainText("4.5h");
  await expect(row(page, "学习")).toHaveText("3h");
  await expect(row(page, "运动")).toHaveText("1.5h");
  await page.getByTestId("analytics-tab-rh").click();
  // Saturday 10:00 (summer time) and Sunday 10:00 (winter time) are the same local hour.
  await expect(
    page.getByTestId("rh-peaks").locator("li").first(),
  ).toContainText("10:00–11:00");

  // Both months.
  await choosePeriod(page, "2026-10-01", "2026-11-30");
  await page.getByTestId("analytics-tab-ov").click();
  await expect(page.getByTestId("ov-card-total")).toContainText("8.5h");
  await expect(page.getByTestId("ov-card-days")).toContainText("5 / 61");
  await expect(row(page, "学习")).toHaveText("4h");
  await expect(row(page, "工作")).toHaveText("3h");
  await page
    .getByTestId("ov-where-table")
    .locator('tr[data-tag="学习"]')
    .click();
  await expect(row(page, "英语")).toHaveText("3h");
  await expect(row(page, "未细分")).toHaveText("1h");

  await page.getByTestId("analytics-tab-tag").click();
  await expect(page.getByTestId("tag-card-period")).toContainText("4h");
  await expect(page.getByTestId("tag-card-share")).toContainText("47%");
  await expect(page.getByTestId("footprint-ranking")).toContainText("上海");
  await expect(page.getByTestId("footprint-ranking")).toContainText("北京");
  await expect(
    page.getByTestId("footprint-ranking").locator("li").first(),
  ).toContainText("3次");

  await page.getByTestId("analytics-tab-todo").click();
  await expect(page.getByTestId("todo-card-rate")).toContainText("50%");
  await expect(page.getByTestId("todo-card-rate")).toContainText("1 / 2");

  // Exports: one CSV, one JSON, and a per-day archive, each holding the same 8.5 hours.
  const exportAs = async (format: string, perDay: boolean) => {
    await page.getByTestId("analytics-export").click();
    await page.getByTestId(`export-${format}`).click();
    const waiting = page.waitForEvent("download");
    await page.getByTestId(perDay ? "export-zip" : "export-single").click();
    return waiting;
  };
  const csv = await exportAs("csv", false);
  expect(csv.suggestedFilename()).toMatch(/^时间记录-自定义时间段-.+\.csv$/);
  expect(minutesOfCsv((await saved(csv)).toString("utf8"))).toBe(510);

  const json = JSON.parse(
    (await saved(await exportAs("json", false))).toString("utf8"),
  );
  expect(json.recordsCount).toBe(5);
  expect(
    json.records.reduce(
      (s: number, r: { duration: number }) => s + r.duration,
      0,
    ),
  ).toBe(510);

  const zipDownload = await exportAs("csv", true);
  expect(zipDownload.suggestedFilename()).toBe(
    "时间记录-自定义时间段-分批导出.zip",
  );
  const zip = await JSZip.loadAsync(await saved(zipDownload));
  expect(Object.keys(zip.files).sort()).toEqual([
    "2026-10-19.csv",
    "2026-10-24.csv",
    "2026-10-25.csv",
    "2026-11-20.csv",
    "2026-11-3.csv",
  ]);
  let zipped = 0;
  for (const file of Object.values(zip.files))
    zipped += minutesOfCsv(await file.async("string"));
  expect(zipped).toBe(510);
});

// Pictures for a person to look at: every tab in the light and the dark theme.
test("analytics tabs in the light and dark themes", async ({
  page,
  request,
}) => {
  test.setTimeout(90_000);
  const user = await fixture(request);
  await seedSession(page, user);
  await page.addInitScript(() =>
    localStorage.setItem("corvalesse-theme-intro-20261015", "done"),
  );
  for (const [theme, label] of [
    ["liquid", "light"],
    ["night", "dark"],
  ] as const) {
    await page.goto("/analytics");
    await page.evaluate(
      (key) => localStorage.setItem("corvalesse-theme", key),
      theme,
    );
    await page.reload();
    await expect(page.locator("html")).toHaveAttribute("data-theme", theme);
    await choosePeriod(page, "2026-10-01", "2026-11-30");
    for (const tab of ["ov", "rh", "tag", "todo"]) {
      await page.getByTestId(`analytics-tab-${tab}`).click();
      if (tab === "ov")
        await expect(page.getByTestId("ov-card-total")).toContainText("8.5h");
      if (tab === "tag") {
        await expect(page.getByTestId("footprint-ranking")).toContainText(
          "上海",
        );
        // The footprint lies below the first screen.
        await page
          .getByTestId("analytics-footprint")
          .screenshot({ path: `${SHOTS}/analytics-footprint-${label}.png` });
      }
      await page.screenshot({ path: `${SHOTS}/analytics-${tab}-${label}.png` });
    }
  }
});

test("a failed period switch drops the old figures and says why in the page's words; the page has one main", async ({
  page,
  request,
}) => {
  const user = await fixture(request);
  await seedSession(page, user);
  await page.addInitScript(() =>
    localStorage.setItem("corvalesse-theme-intro-20261015", "done"),
  );
  await page.goto("/analytics");
  await choosePeriod(page, "2026-10-01", "2026-11-30");
  await expect(page.getByTestId("ov-card-total")).toContainText("8.5h");
  await expect(page.locator("main")).toHaveCount(1);

  const failures: [
    string,
    (route: import("@playwright/test").Route) => Promise<void>,
    string,
  ][] = [
    ["the network", (route) => route.abort("failed"), "数据加载失败"],
    [
      "a 500 without a message",
      (route) => route.fulfill({ status: 500, body: "oops" }),
      "数据加载失败",
    ],
    [
      "a 500 with the service's message",
      (route) =>
        route.fulfill({
          status: 500,
          contentType: "application/json",
          body: JSON.stringify({ success: false, message: "统计服务暂不可用" }),
        }),
      "统计服务暂不可用",
    ],
  ];
  for (const [name, answer, text] of failures) {
    await page.route("**/api/analytics/summary**", answer);
    await page
      .getByTestId("analytics-period")
      .selectOption(name === "the network" ? "yesterday" : "today");
    if (name !== "the network")
      await page.getByRole("button", { name: "重试" }).click();
    const alert = page.getByRole("alert");
    await expect(alert, name).toContainText(text);
    await expect(alert, name).not.toContainText(/Network Error|Request failed/);
    await expect(page.getByTestId("ov-card-total"), name).toHaveCount(0);
    await page.unroute("**/api/analytics/summary**");
  }
  await page.getByRole("button", { name: "重试" }).click();
  await expect(page.getByTestId("ov-card-total")).toBeVisible();
});

test("the page picture keeps the theme's text readable on its background, light and dark", async ({
  page,
  request,
}) => {
  test.setTimeout(60_000);
  const user = await fixture(request);
  await seedSession(page, user);
  await page.addInitScript(() =>
    localStorage.setItem("corvalesse-theme-intro-20261015", "done"),
  );
  for (const theme of ["liquid", "night"]) {
    await page.goto("/analytics");
    await page.evaluate(
      (key) => localStorage.setItem("corvalesse-theme", key),
      theme,
    );
    await page.reload();
    await expect(page.locator("html")).toHaveAttribute("data-theme", theme);
    await expect(page.getByTestId("analytics-headline")).toBeVisible();
    await page.getByTestId("analytics-export").click();
    const waiting = page.waitForEvent("download");
    await page.getByTestId("export-png").click();
    const picture = (await saved(await waiting)).toString("base64");
    // The picture's corner is its background; the page's text must stand out from it.
    const ratio = await page.evaluate(async (data) => {
      const image = new Image();
      image.src = `data:image/png;base64,${data}`;
      await image.decode();
      const canvas = document.createElement("canvas");
      canvas.width = image.width;
      canvas.height = image.height;
      const context = canvas.getContext("2d")!;
      context.drawImage(image, 0, 0);
      const [r, g, b] = context.getImageData(4, 4, 1, 1).data;
      const probe = document.createElement("span");
      probe.style.color = "var(--vm-text)";
      document.body.append(probe);
      const text = getComputedStyle(probe).color.match(/\d+/g)!.map(Number);
      probe.remove();
      const luminance = ([red, green, blue]: number[]) => {
        const [lr, lg, lb] = [red, green, blue].map((v) => {
          const c = v / 255;
          return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
        });
        return 0.2126 * lr + 0.7152 * lg + 0.0722 * lb;
      };
      const [hi, lo] = [luminance([r, g, b]), luminance(text)].sort(
        (x, y) => y - x,
      );
      return (hi + 0.05) / (lo + 0.05);
    }, picture);
    expect(ratio, theme).toBeGreaterThanOrEqual(4.5);
  }
});

test("the legend, the hour axis and the small figures read at 4.5:1 or more, light and dark", async ({
  page,
  request,
}) => {
  const user = await fixture(request);
  await seedSession(page, user);
  await page.addInitScript(() =>
    localStorage.setItem("corvalesse-theme-intro-20261015", "done"),
  );
  for (const theme of ["liquid", "liquid-night", "night"]) {
    await page.goto("/analytics");
    await page.evaluate(
      (key) => localStorage.setItem("corvalesse-theme", key),
      theme,
    );
    await page.reload();
    await choosePeriod(page, "2026-10-01", "2026-11-30");
    await page.getByTestId("analytics-tab-rh").click();
    const legend = page.locator(".an-legend li").first();
    await expect(legend).toBeVisible();
    expect(await contrastOf(legend), `${theme} legend`).toBeGreaterThanOrEqual(
      4.5,
    );
    await page.getByTestId("analytics-tab-tag").click();
    const axis = page.locator(".an-hours-axis span").first();
    await expect(axis).toBeVisible();
    expect(await contrastOf(axis), `${theme} hour axis`).toBeGreaterThanOrEqual(
      4.5,
    );
  }
});

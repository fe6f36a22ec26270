import { readFile } from "node:fs/promises";
import { expect, test } from "./fixtures";
import { API_BASE } from "./environment";
import { pageDay, pageInstant } from "./pageClock";

// A standard reader of quoted CSV (RFC 4180): fields in double quotes, "" inside for a quote.
function parseCsv(text: string): string[][] {
  const rows: string[][] = [];
  let row: string[] = [];
  let field = "";
  let quoted = false;
  for (let i = 0; i < text.length; i++) {
    const c = text[i];
    if (quoted) {
      if (c === '"' && text[i + 1] === '"') ((field += '"'), i++);
      else if (c === '"') quoted = false;
      else field += c;
    } else if (c === '"') quoted = true;
    else if (c === ",") (row.push(field), (field = ""));
    else if (c === "\n")
      (row.push(field), rows.push(row), (row = []), (field = ""));
    else if (c !== "\r") field += c;
  }
  if (field || row.length) (row.push(field), rows.push(row));
  return rows;
}

test("the todo search finds todos by words and by a tag, and a time record, and jumps there; a month exports as CSV a reader parses", async ({
  signedInPage: page,
  signedInUser: user,
  request,
}) => {
  test.slow();
  const day = pageDay();
  const titles = [
    "写季度周报",
    'a, "quoted"\nsecond line',
    "=1+2",
    "+plus",
    "-minus",
    "@at",
  ];
  for (const [index, title] of titles.entries()) {
    const response = await request.post(`${API_BASE}/todos`, {
      data: { title, taskDate: day, tags: index === 0 ? ["深度工作"] : [] },
      headers: { Authorization: `Bearer ${user.token}` },
    });
    expect(response.ok()).toBe(true);
  }

  // A time record three days back, at noon on the page's day.
  const recordDate = pageDay(-3);
  const recordStart = pageInstant(recordDate, "12:00");
  const recorded = await request.post(`${API_BASE}/records`, {
    data: {
      content: "季度复盘会",
      startTime: recordStart,
      endTime: pageInstant(recordDate, "13:00"),
      tags: ["复盘"],
    },
    headers: { Authorization: `Bearer ${user.token}` },
  });
  expect(recorded.ok(), await recorded.text()).toBe(true);
  const recordId = (await recorded.json()).data.record.id as number;

  await page.goto("/todo");
  // Not a Mac: the button names the key this keyboard has, as the field does.
  await expect(page.getByTestId("todo-search")).toContainText("Ctrl+K");
  await page.getByTestId("todo-search").click();
  const dialog = page.getByTestId("todo-search-dialog");
  await expect(dialog).toBeVisible();
  await dialog.getByTestId("global-search-field").fill("季度");
  await expect(dialog.getByTestId("global-search-result")).toHaveCount(1);
  await expect(dialog.getByTestId("global-search-result")).toContainText(
    "写季度周报",
  );
  await expect(dialog.getByTestId("global-search-record")).toHaveCount(1);
  await expect(dialog.getByTestId("global-search-record")).toContainText(
    "季度复盘会",
  );
  await dialog.getByTestId("global-search-field").fill("深度工作");
  await expect(dialog.getByTestId("global-search-result")).toHaveCount(1);
  await page.screenshot({ path: "test-results/todo-search-light.png" });
  await dialog.getByTestId("global-search-result").click();
  await expect(dialog).toBeHidden();
  await expect(page).toHaveURL(new RegExp(`/todo\\?.*highlight=\\d+`));

  await page.getByTestId("todo-more").click();
  await page
    .getByTestId("todo-more-menu")
    .getByRole("menuitem", { name: /导出/ })
    .click();
  const exportDialog = page.getByTestId("todo-export-dialog");
  await exportDialog.getByTestId("todo-export-range-month").click();
  const [download] = await Promise.all([
    page.waitForEvent("download"),
    exportDialog.getByTestId("todo-export-csv").click(),
  ]);
  expect(download.suggestedFilename()).toBe(`本月待办-${day}.csv`);
  const text = await readFile(await download.path(), "utf8");
  expect(text.startsWith("\ufeff")).toBe(true);
  const rows = parseCsv(text.slice(1));
  expect(rows[0]).toEqual([
    "任务",
    "状态",
    "日期",
    "优先级",
    "标签",
    "完成时间",
  ]);
  const written = rows.slice(1, 1 + titles.length).map((row) => row[0]);
  expect(written.sort()).toEqual(
    [
      "写季度周报",
      'a, "quoted"\nsecond line',
      "'=1+2",
      "'+plus",
      "'-minus",
      "'@at",
    ].sort(),
  );
  expect(rows.find((row) => row[0] === "写季度周报")?.slice(1, 5)).toEqual([
    "待开始",
    day,
    "3",
    "深度工作",
  ]);
  // The credit names the public address the client was built with, and is left out without one.
  const configured =
    process.env.VELMORIA_PUBLIC_WEB_ORIGIN ||
    (process.env.VELMORIA_SERVICE_HOST ? `https://${process.env.VELMORIA_SERVICE_HOST}` : "");
  expect(rows.filter((row) => row.join().includes("来自栗舟"))).toEqual(
    configured ? [[`来自栗舟 ${configured}`]] : [],
  );

  // By keyboard alone: open, type a tag, step down to the record, choose it; the record page
  // opens on its day with the record highlighted.
  await expect(exportDialog).toBeHidden();
  await page.getByTestId("todo-search").focus();
  await page.keyboard.press("Enter");
  await expect(dialog.getByTestId("global-search-field")).toBeFocused();
  await page.keyboard.type("复盘");
  await expect(dialog.getByTestId("global-search-record")).toHaveCount(1);
  await expect(dialog.getByTestId("global-search-result")).toHaveCount(0);
  await page.keyboard.press("ArrowDown");
  await expect(dialog.getByTestId("global-search-record")).toBeFocused();
  await page.keyboard.press("Enter");
  await expect(dialog).toBeHidden();
  await expect(page).toHaveURL(
    new RegExp(`/app\\?.*date=${recordDate}.*highlight=${recordId}`),
  );
  await expect(
    page.locator(`[data-record-id="${recordId}"][data-highlighted="true"]`),
  ).toBeVisible();
});

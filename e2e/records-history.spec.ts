import { API_BASE } from "./environment";
import { expect, test } from "./fixtures";

// Dates relative to today in the account zone, so the fixture always lies inside the heatmap.
function shanghaiDate(daysBack: number): string {
  const now = new Date(Date.now() - daysBack * 86_400_000);
  return new Intl.DateTimeFormat("en-CA", { timeZone: "Asia/Shanghai" }).format(now);
}
const at = (date: string, time: string) => new Date(`${date}T${time}:00+08:00`).toISOString();

test("search jumps to a record months back, the heatmap counts local days, the list shows the period", async ({
  signedInPage: page,
  signedInUser: user,
  request,
}) => {
  test.setTimeout(60_000);
  const back = shanghaiDate(92);
  const busy = shanghaiDate(40);
  const night = shanghaiDate(20);
  const dayBefore = shanghaiDate(21);
  const rows: [string, string, string, string, string][] = [
    [back, "10:00", "11:00", "季度复盘", "工作/会议"],
    [busy, "08:00", "09:00", "晨读", "学习"],
    [busy, "09:30", "10:00", "写作", "学习"],
    [busy, "14:00", "18:00", "项目开发", "工作"],
    // 00:30 in Shanghai is the evening before in UTC: it counts on the local date.
    [night, "00:30", "01:00", "夜读", "学习"],
  ];
  const response = await request.post(`${API_BASE}/records/batch`, {
    data: rows.map(([date, start, end, content, tag]) => ({
      startTime: at(date, start),
      endTime: at(date, end),
      content,
      tags: [tag.split("/")[0]],
      hierarchicalTags: [{ full: tag, primary: tag.split("/")[0] }],
      images: [],
      rating: 0,
    })),
    headers: { Authorization: `Bearer ${user.token}` },
  });
  expect(response.ok()).toBe(true);
  const ids = ((await response.json()).data.records as { id: number; content: string }[]);
  const targetId = ids.find((r) => r.content === "季度复盘")!.id;

  await page.goto("/app");
  const heading = page.getByTestId("heatmap-heading");
  // The year is loaded on opening; a busy machine may take a while.
  await expect(heading).toContainText("5 次时间记录 · 近 12 个月", { timeout: 20_000 });
  await expect(heading).toContainText("活跃天数 3 天 · 总时长 7.0 小时");
  const cell = (date: string) => page.locator(`[data-testid="heatmap-day"][data-date="${date}"]`);
  await expect(cell(busy)).toHaveAttribute("title", /3 条记录，5\.5 小时/);
  await expect(cell(night)).toHaveAttribute("title", /1 条记录，0\.5 小时/);
  await expect(cell(dayBefore)).toHaveAttribute("data-level", "0");
  await expect(cell(busy)).toHaveAttribute("data-level", "4");

  // Ctrl+K opens the search; the text finds the record by its tag path.
  await page.keyboard.press("Control+k");
  const search = page.getByTestId("record-search");
  await expect(search).toBeVisible();
  await search.getByTestId("search-period-all").click();
  await search.getByTestId("record-search-text").fill("会议");
  const results = search.getByTestId("record-search-result");
  await expect(results).toHaveCount(1);
  await expect(results).toContainText("季度复盘");
  await expect(search.getByTestId("record-search-summary")).toContainText("1h 0m");
  await results.click();
  await expect(search).toBeHidden();
  await expect(page).toHaveURL(new RegExp(`date=${back}.*highlight=${targetId}|highlight=${targetId}.*date=${back}`));
  await expect(page.getByTestId("record-date")).toHaveValue(back);
  const block = page.locator('[data-testid="canvas-block"][data-highlighted="true"]');
  await expect(block).toContainText("季度复盘");
  await expect(block).toBeInViewport();

  // The list of the heatmap's busy day: three cards, newest first, and its statistics.
  await page.getByTestId("view-list").click();
  await cell(busy).click();
  const cards = page.getByTestId("record-list").getByTestId("list-card");
  await expect(cards).toHaveCount(3);
  await expect(cards.first()).toContainText("项目开发");
  await expect(page.getByTestId("list-stat-count")).toHaveText("3");
  await expect(page.getByTestId("list-stat-hours")).toHaveText("5.5");
  await cards.first().dblclick();
  await expect(page.getByTestId("record-editor")).toBeVisible();
});

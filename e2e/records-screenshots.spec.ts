import { API_BASE } from "./environment";
import { expect, registerUser, seedSession, test } from "./fixtures";

// Pictures of the record editor and the views over many records, for a person to look at.
const SHOTS = "../test-results/screenshots";
const DAY = "2026-03-10";
// The page lives two days later, so the day sits in the heatmap's year whenever the suite runs.
const PAGE_NOW = new Date("2026-03-12T10:00:00+08:00");

for (const [theme, label] of [
  ["liquid", "light"],
  ["night", "dark"],
] as const) {
  test(`the record editor, list and week in the ${label} theme`, async ({ page, request }) => {
    test.setTimeout(60_000);
    const user = await registerUser(request, "林小舟");
    const at = (time: string) => new Date(`${DAY}T${time}:00+08:00`).toISOString();
    const response = await request.post(`${API_BASE}/records/batch`, {
      data: [
        ["09:00", "10:30", "读书", "学习", 4],
        ["14:00", "15:00", "项目评审", "工作", 0],
      ].map(([start, end, content, tag, rating]) => ({
        startTime: at(start as string),
        endTime: at(end as string),
        content,
        tags: [tag],
        hierarchicalTags: [{ full: tag, primary: tag }],
        images: [],
        rating,
      })),
      headers: { Authorization: `Bearer ${user.token}` },
    });
    expect(response.ok()).toBe(true);
    await seedSession(page, user);
    await page.addInitScript(
      ([key]) => {
        localStorage.setItem("corvalesse-theme-intro-20261015", "done");
        localStorage.setItem("corvalesse-theme", key);
      },
      [theme] as const,
    );
    await page.clock.install({ time: PAGE_NOW });
    await page.goto(`/app?date=${DAY}`);
    await page.getByTestId("canvas-block").filter({ hasText: "读书" }).click();
    await page.getByTestId("record-editor-add-tag").click();
    await page.getByTestId("tag-picker-search").fill("阅读");
    await page.screenshot({ path: `${SHOTS}/record-editor-${label}.png` });
    await page.keyboard.press("Escape");
    await page.keyboard.press("Escape");
    await page.getByTestId("view-list").click();
    await page.locator(`[data-testid="heatmap-day"][data-date="${DAY}"]`).click();
    await expect(page.getByTestId("list-card")).toHaveCount(2);
    await page.screenshot({ path: `${SHOTS}/record-list-${label}.png` });
    await page.getByTestId("view-week").click();
    await expect(page.getByTestId("week-record")).toHaveCount(2);
    await page.screenshot({ path: `${SHOTS}/record-week-${label}.png` });
  });
}

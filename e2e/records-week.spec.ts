import type { APIRequestContext } from "@playwright/test";
import { API_BASE } from "./environment";
import { expect, test, type TestUser } from "./fixtures";

const at = (date: string, time: string) => new Date(`${date}T${time}:00+08:00`).toISOString();

async function post(api: APIRequestContext, user: TestUser, path: string, data: unknown) {
  const response = await api.post(`${API_BASE}${path}`, {
    data,
    headers: { Authorization: `Bearer ${user.token}` },
  });
  expect(response.ok(), `${path} answered ${response.status()}`).toBe(true);
  return (await response.json()).data;
}

async function stored(api: APIRequestContext, user: TestUser, id: number) {
  const response = await api.get(`${API_BASE}/records/${id}`, {
    headers: { Authorization: `Bearer ${user.token}` },
  });
  return (await response.json()).data.record as { startTime: string; endTime: string };
}

test("the week view moves and stretches a record, creates one on a double click and compares plan with actual", async ({
  signedInPage: page,
  signedInUser: user,
  request,
}) => {
  test.setTimeout(60_000);
  const seeded = await post(request, user, "/records/batch", [
    ["2026-03-10", "09:00", "10:00", "读书"],
    ["2026-03-11", "14:10", "14:40", "写报告"],
  ].map(([date, start, end, content]) => ({
    startTime: at(date, start),
    endTime: at(date, end),
    content,
    tags: [],
    hierarchicalTags: [],
    images: [],
    rating: 0,
  })));
  const readingId = (seeded.records as { id: number; content: string }[]).find((r) => r.content === "读书")!.id;
  await post(request, user, "/todos", {
    title: "周报",
    taskDate: "2026-03-11",
    plannedStartTime: "2026-03-11T14:00",
    plannedEndTime: "2026-03-11T15:00",
    status: "pending",
  });

  await page.goto("/app?date=2026-03-10&view=week");
  await expect(page.getByTestId("week-heading")).toHaveText("2026年3月 第11周");
  const reading = page.locator('[data-testid="week-record"]').filter({ hasText: "读书" });
  await expect(reading).toHaveCount(1);

  // Drag to the next day, one hour later.
  const column = (date: string) => page.locator(`[data-testid="week-column"][data-date="${date}"]`);
  const width = (await column("2026-03-10").boundingBox())!.width;
  let box = (await reading.boundingBox())!;
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  await page.mouse.down();
  await page.mouse.move(box.x + box.width / 2 + width / 2, box.y + box.height / 2 + 30, { steps: 4 });
  await page.mouse.move(box.x + box.width / 2 + width + 4, box.y + box.height / 2 + 60, { steps: 4 });
  await expect(page.getByTestId("week-preview")).toContainText("10:00–11:00");
  await page.mouse.up();
  await expect(page.getByTestId("toast-success").filter({ hasText: "已更新时间" })).toBeVisible();
  await expect(column("2026-03-11").getByTestId("week-record").filter({ hasText: "读书" })).toContainText("10:00–11:00");
  expect(await stored(request, user, readingId)).toMatchObject({
    startTime: at("2026-03-11", "10:00"),
    endTime: at("2026-03-11", "11:00"),
  });

  // Stretch its end by half an hour.
  const moved = column("2026-03-11").getByTestId("week-record").filter({ hasText: "读书" });
  box = (await moved.boundingBox())!;
  await page.mouse.move(box.x + box.width / 2, box.y + box.height - 2);
  await page.mouse.down();
  await page.mouse.move(box.x + box.width / 2, box.y + box.height + 14, { steps: 3 });
  await page.mouse.move(box.x + box.width / 2, box.y + box.height + 28, { steps: 3 });
  await page.mouse.up();
  await expect(moved).toContainText("10:00–11:30");
  await expect.poll(async () => (await stored(request, user, readingId)).endTime).toBe(at("2026-03-11", "11:30"));

  // A double click on free space of Thursday at 10:00 records a new entry there.
  const thursday = (await column("2026-03-12").boundingBox())!;
  await page.mouse.dblclick(thursday.x + thursday.width / 2, thursday.y + 600);
  await expect(page.getByTestId("toast-success").filter({ hasText: "已创建新日程" })).toBeVisible();
  await expect(column("2026-03-12").getByTestId("week-record")).toContainText("新建日程");
  await expect(column("2026-03-12").getByTestId("week-record")).toContainText("10:00–10:30");

  // Comparison: the plan of 14:00–15:00 is half covered by the 14:10–14:40 record.
  await page.getByTestId("week-mode-both").click();
  const plan = column("2026-03-11").getByTestId("week-todo");
  await expect(plan).toContainText("周报");
  await expect(plan).toHaveAttribute("data-match", "partial");
  await expect(column("2026-03-11").getByTestId("week-record").filter({ hasText: "写报告" })).toBeVisible();

  // The month lists the same day's record and todo; choosing the day opens its canvas.
  await page.getByTestId("view-month").click();
  await expect(page.getByTestId("month-heading")).toHaveText("2026 · 3月");
  const wednesday = page.locator('[data-testid="month-day"][data-date="2026-03-11"]');
  await expect(wednesday).toContainText("写报告");
  await expect(wednesday).toContainText("周报");
  await wednesday.click();
  await expect(page.getByTestId("record-date")).toHaveValue("2026-03-11");
  await expect(page.getByTestId("canvas-block")).toHaveCount(2);
});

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

  // A double click on free space of Thursday at 10:00 records a new entry there
  // (00:00–06:00 is blank on every day, folded to 42 px).
  await expect(page.getByTestId("week-fold").first()).toHaveText("凌晨留白 00:00–06:00 · 点击展开");
  const thursday = (await column("2026-03-12").boundingBox())!;
  await page.mouse.dblclick(thursday.x + thursday.width / 2, thursday.y + 42 + 240);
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

test("the week folds long spans, writes the plan-versus-actual analysis, plans a todo in the editor and remembers the default view", async ({
  signedInPage: page,
  signedInUser: user,
  request,
}) => {
  test.setTimeout(60_000);
  await post(request, user, "/records/batch", [
    ["2026-03-11", "14:10", "14:40", "写报告"],
    ["2026-03-13", "18:00", "22:00", "长会"],
  ].map(([date, start, end, content]) => ({
    startTime: at(date, start),
    endTime: at(date, end),
    content,
    tags: [],
    hierarchicalTags: [],
    images: [],
    rating: 0,
  })));
  await post(request, user, "/todos", {
    title: "周报",
    taskDate: "2026-03-11",
    plannedStartTime: "2026-03-11T14:00",
    plannedEndTime: "2026-03-11T15:00",
    status: "pending",
  });
  const column = (date: string) => page.locator(`[data-testid="week-column"][data-date="${date}"]`);

  // The address opens the week in comparison mode.
  await page.goto("/app?view=calendar&calendarType=week&date=2026-03-11");
  await expect(page.getByTestId("week-mode-both")).toHaveAttribute("aria-selected", "true");
  await expect(column("2026-03-11").getByTestId("week-todo")).toHaveAttribute("data-match", "partial");

  // The written analysis of the week comes from the service.
  await page.getByTestId("week-ai").click();
  const drawer = page.getByTestId("comparison-drawer");
  await expect(drawer).toContainText("2026-03-08 ~ 2026-03-14");
  await expect(drawer.getByTestId("comparison-analysis")).toContainText("「周报」：部分执行（覆盖 50%）");
  await expect(drawer.getByTestId("comparison-analysis")).toContainText("计划之外的记录 4 小时");
  await drawer.getByRole("button", { name: "关闭" }).click();
  await expect(drawer).toBeHidden();

  // Records mode: the lone 4-hour record is folded; a drag into it is refused until it is opened.
  await page.getByTestId("week-mode-records").click();
  const longFold = page.getByTestId("week-fold").filter({ hasText: "18:00–22:00 · 点击展开" });
  await expect(longFold).toBeVisible();
  const report = column("2026-03-11").getByTestId("week-record").filter({ hasText: "写报告" });
  const box = (await report.boundingBox())!;
  const target = (await longFold.boundingBox())!;
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  await page.mouse.down();
  await page.mouse.move(box.x + box.width / 2, target.y + target.height / 2, { steps: 5 });
  await page.mouse.up();
  await expect(page.getByTestId("toast-error").filter({ hasText: "请先展开目标时段，再拖动。" })).toBeVisible();
  await expect(report).toContainText("14:10–14:40");
  await longFold.click();
  await expect(column("2026-03-13").getByTestId("week-record")).toContainText("18:00–22:00");
  await page.getByTestId("week-folds").click();
  await expect(page.getByTestId("week-fold")).toHaveCount(0);

  // Full screen zooms the axis: the half-hour record doubles in height.
  const before = (await report.boundingBox())!.height;
  await page.getByTestId("week-fullscreen").click();
  await page.getByTestId("week-zoom-in").click();
  await page.getByTestId("week-zoom-in").click();
  await expect.poll(async () => (await report.boundingBox())!.height).toBeCloseTo(before * 2, 0);
  await page.getByTestId("week-fullscreen").click();

  // Todos mode (scrolled to the plan at 14:00): a double click at 16:00 on Friday opens the todo
  // editor with that slot.
  await page.getByTestId("week-mode-todos").click();
  await expect(page.getByTestId("week-todo")).toHaveCount(1);
  const friday = (await column("2026-03-13").boundingBox())!;
  await page.mouse.dblclick(friday.x + friday.width / 2, friday.y + 960);
  await expect(page.getByTestId("todo-modal-start")).toHaveValue("2026-03-13T16:00");
  await expect(page.getByTestId("todo-modal-end")).toHaveValue("2026-03-13T16:30");
  await page.getByTestId("todo-modal-title").fill("准备演讲");
  await page.getByTestId("todo-modal-submit").click();
  await expect(column("2026-03-13").getByTestId("week-todo")).toContainText("16:00–16:30");

  // The default view is kept per user: the page opens in the week afterwards.
  await page.getByTestId("view-menu").click();
  await page.getByTestId("default-view-week").click();
  await page.goto("/app");
  await expect(page.getByTestId("week-view")).toBeVisible();
});

test("the day's timeline calendar moves a record like a week block and zooms in full screen", async ({
  signedInPage: page,
  signedInUser: user,
  request,
}) => {
  const seeded = await post(request, user, "/records/batch", [{
    startTime: at("2026-03-10", "09:00"),
    endTime: at("2026-03-10", "10:00"),
    content: "读书",
    tags: [],
    hierarchicalTags: [],
    images: [],
    rating: 0,
  }]);
  const readingId = (seeded.records as { id: number }[])[0].id;
  await page.goto("/app?date=2026-03-10");
  await expect(page.getByTestId("canvas-status")).not.toHaveText("正在读取当天记录…");
  await page.getByTestId("day-grid-toggle").click();
  const grid = page.getByTestId("week-view");
  await expect(grid.locator('[data-testid="week-column"]')).toHaveCount(1);
  await expect(page.getByTestId("day-canvas")).toHaveCount(0);
  const reading = grid.getByTestId("week-record").filter({ hasText: "读书" });
  await expect(reading).toContainText("09:00–10:00");

  // One pixel is one minute: 30 px down is half an hour later, the length kept.
  await grid.scrollIntoViewIfNeeded();
  await reading.scrollIntoViewIfNeeded();
  const box = (await reading.boundingBox())!;
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  await page.mouse.down();
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2 + 15, { steps: 3 });
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2 + 30, { steps: 3 });
  await page.mouse.up();
  await expect(page.getByTestId("toast-success").filter({ hasText: "已更新时间" })).toBeVisible();
  expect(await stored(request, user, readingId)).toMatchObject({
    startTime: at("2026-03-10", "09:30"),
    endTime: at("2026-03-10", "10:30"),
  });

  const before = (await reading.boundingBox())!.height;
  await page.getByTestId("week-fullscreen").click();
  await expect(page.getByTestId("week-zoom-in")).toHaveText("放大");
  await page.getByTestId("week-zoom-in").click();
  await page.getByTestId("week-zoom-in").click();
  await expect.poll(async () => (await reading.boundingBox())!.height).toBeCloseTo(before * 2, 0);
  await page.getByTestId("week-zoom-out").click();
  await expect.poll(async () => (await reading.boundingBox())!.height).toBeCloseTo(before * 1.5, 0);
  await page.getByTestId("week-fullscreen").click();
  await page.getByTestId("day-grid-toggle").click();
  await expect(page.getByTestId("day-canvas")).toBeVisible();
});

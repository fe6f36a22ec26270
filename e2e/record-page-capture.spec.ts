import type { Page } from "@playwright/test";
import { expect, test } from "./fixtures";

const input = (page: Page) => page.getByTestId("capture-input");

test("a line typed for today is previewed, saved, drawn on the canvas and counted in the day summary", async ({
  signedInPage: page,
}) => {
  await page.goto("/app");
  await expect(page.getByTestId("canvas-status")).not.toHaveText(
    "正在读取当天记录…",
  );

  await input(page).fill("09:00-10:30 读书 #学习");
  const preview = page.getByTestId("capture-preview");
  await expect(preview).toContainText("09:00-10:30");
  await expect(preview).toContainText("读书");
  await expect(preview).toContainText("#学习");
  await expect(page.getByTestId("capture-summary")).toHaveText(
    "1 段待保存 · 确认后点「保存」",
  );

  await page.getByTestId("capture-save").click();
  await expect(
    page
      .getByTestId("toast-success")
      .filter({ hasText: "成功保存 1 条记录！" }),
  ).toBeVisible();
  await expect(input(page)).toHaveValue("");

  const block = page.getByTestId("canvas-block");
  await expect(block).toHaveCount(1);
  // Wherever the canvas stood (it opens on the current time), the new record is brought into sight.
  await expect(block).toBeInViewport();
  await expect(block).toContainText("读书");
  await expect(block).toContainText("09:00 – 10:30");
  await expect(page.getByTestId("summary-total")).toHaveText("1h 30m");
  await expect(page.getByTestId("summary-shares")).toContainText("学习");

  // An overlapping line is refused before any request and the text stays, also after a reload.
  await input(page).fill("10:00-11:00 开会");
  await page.getByTestId("capture-save").click();
  await expect(
    page
      .getByTestId("toast-error")
      .filter({ hasText: "该时间段已经录入，请不要重复录入" }),
  ).toBeVisible();
  await expect(input(page)).toHaveValue("10:00-11:00 开会");
  await expect(block).toHaveCount(1);
  await page.reload();
  await expect(input(page)).toHaveValue("10:00-11:00 开会");
});

test("dragging across a gap hands the snapped range to the capture box and records into it", async ({
  signedInPage: page,
}) => {
  await page.goto("/app");
  await page.getByTestId("record-date").fill("2026-03-10");
  await expect(page.getByTestId("canvas-status")).toContainText(
    "单击留白补整段",
  );

  // Unfolded empty day: the axis is 52 px per hour, so 14:05 → 16:10 snaps to 14:00–16:15.
  await page.getByLabel("收起长段").uncheck();
  const lane = page.getByTestId("canvas-lane");
  const gap = page.getByTestId("canvas-gap").first();
  const box = (await gap.boundingBox())!;
  const laneBox = (await lane.boundingBox())!;
  const yOf = (minute: number) => laneBox.y + (minute * 52) / 60;
  // Keep the whole drag clear of the 64 px edge zones, where the canvas scrolls under the pointer.
  await lane.evaluate(
    (el, top) => (el.parentElement!.parentElement!.scrollTop = top),
    yOf(12 * 60 + 44) - laneBox.y,
  );
  // The page holds more above the canvas (heatmap, quick buttons): bring the canvas itself into the
  // window so the whole drag happens where the pointer can reach.
  await lane.evaluate((el) => el.parentElement!.parentElement!.scrollIntoView({ block: "start" }));
  const after = (await lane.boundingBox())!;
  const y = (minute: number) => after.y + (minute * 52) / 60;
  await page.mouse.move(box.x + box.width / 2, y(14 * 60 + 5));
  await page.mouse.down();
  await page.mouse.move(box.x + box.width / 2, y(15 * 60), { steps: 4 });
  await page.mouse.move(box.x + box.width / 2, y(16 * 60 + 10), { steps: 4 });
  await page.mouse.up();

  // The range opens a panel beside it; its times stand in their own fields, not in the text.
  const entry = page.getByTestId("canvas-entry");
  await expect(entry).toBeVisible();
  await expect(entry.getByTestId("capture-time-start")).toHaveValue("14:00");
  await expect(entry.getByTestId("capture-time-end")).toHaveValue("16:15");
  await expect(input(page)).toHaveValue("");
  await expect(page.getByTestId("canvas-status")).toHaveText(
    "已选 14:00 – 16:15，在旁边补充内容后保存。",
  );
  await input(page).pressSequentially("写报告 #工作");
  await input(page).press("Enter");
  await expect(
    page
      .getByTestId("toast-success")
      .filter({ hasText: "成功保存 1 条记录！" }),
  ).toBeVisible();
  await expect(entry).toBeHidden();
  await expect(page.getByTestId("canvas-block")).toContainText("14:00 – 16:15");
});

test("a save whose reply is lost keeps the draft and asks before sending it again", async ({
  signedInPage: page,
}) => {
  await page.goto("/app");
  await page.getByTestId("record-date").fill("2026-03-11");
  await expect(page.getByTestId("canvas-status")).toContainText(
    "单击留白补整段",
  );

  // The request is cut off on its way out, so the page cannot know whether it was stored.
  await page.route(
    "**/api/records/batch",
    (route) => route.abort("connectionreset"),
    { times: 1 },
  );
  await input(page).fill("08:00-09:00 早会 #工作");
  await page.getByTestId("capture-save").click();
  await expect(
    page.getByTestId("toast-error").filter({ hasText: "保存结果待确认" }),
  ).toBeVisible();
  await expect(input(page)).toHaveValue("08:00-09:00 早会 #工作");

  // After a reload the mark is still there: the next save needs the user's word.
  await page.reload();
  await page.getByTestId("record-date").fill("2026-03-11");
  await expect(input(page)).toHaveValue("08:00-09:00 早会 #工作");
  await page.getByTestId("capture-save").click();
  const question = page.getByTestId("choice-dialog");
  await expect(question.getByTestId("choice-message")).toContainText(
    "上次保存结果待确认",
  );
  await question.getByTestId("choice-confirm").click();
  await expect(
    page
      .getByTestId("toast-success")
      .filter({ hasText: "成功保存 1 条记录！" }),
  ).toBeVisible();
  await expect(page.getByTestId("canvas-block")).toHaveCount(1);
});

test("the entry panel gives the earlier text back on Escape, and an outside press keeps only what was typed", async ({
  signedInPage: page,
}) => {
  await page.goto("/app?date=2026-03-12");
  await expect(page.getByTestId("record-date")).toHaveValue("2026-03-12");
  await expect(page.getByTestId("canvas-status")).toContainText(
    "单击留白补整段",
  );
  const entry = page.getByTestId("canvas-entry");
  const gap = page.getByTestId("canvas-gap").first();

  // Escape: the range goes, the earlier draft comes back as it was.
  await input(page).fill("周末去爬山的想法");
  await gap.click();
  await expect(entry).toBeVisible();
  await expect(input(page)).toHaveValue("周末去爬山的想法");
  await input(page).press("Escape");
  await expect(entry).toBeHidden();
  await expect(input(page)).toHaveValue("周末去爬山的想法");

  // An outside press on a panel that holds only the range leaves the box empty again.
  await input(page).fill("");
  await gap.click();
  await expect(entry).toBeVisible();
  await page.getByRole("heading", { name: "记一笔" }).click();
  await expect(entry).toBeHidden();
  await expect(input(page)).toHaveValue("");

  // Words typed in the panel stay, with their range, after an outside press.
  await gap.click();
  await input(page).pressSequentially("散步");
  await page.getByRole("heading", { name: "记一笔" }).click();
  await expect(entry).toBeHidden();
  await expect(input(page)).toHaveValue(/^\d{2}:\d{2}-\d{2}:\d{2} 散步$/);
});

test("a browser that reports no network still saves to the service that answers, and says offline only when it does not", async ({
  signedInPage: page,
}) => {
  // A machine with no network at all: the browser calls itself offline, the local service answers.
  await page.addInitScript(() => {
    Object.defineProperty(Navigator.prototype, "onLine", { get: () => false });
    window.dispatchEvent(new Event("offline"));
  });
  await page.goto("/app");
  await page.getByTestId("record-date").fill("2026-03-11");
  await expect(page.getByTestId("canvas-status")).not.toHaveText(
    "正在读取当天记录…",
  );
  await input(page).fill("07:00-07:45 晨跑 #运动");
  await page.getByTestId("capture-save").click();
  await expect(
    page
      .getByTestId("toast-success")
      .filter({ hasText: "成功保存 1 条记录！" }),
  ).toBeVisible();
  await expect(page.getByTestId("canvas-block")).toHaveCount(1);

  // The service stops answering (every request fails without a reply): then the box says offline
  // and keeps the text.
  await page.route("**/api/**", (route) => route.abort("internetdisconnected"));
  await input(page).fill("08:00-08:30 早饭");
  await page.getByTestId("capture-save").click();
  await expect(
    page
      .getByTestId("toast-warning")
      .filter({ hasText: "当前离线，草稿已留在本机。联网后可点保存。" }),
  ).toBeVisible();
  await expect(input(page)).toHaveValue("08:00-08:30 早饭");
});

test("the entry panel is used from the keyboard: Enter on a gap moves focus into it, Escape gives focus back to the canvas", async ({
  signedInPage: page,
}) => {
  await page.goto("/app?date=2026-03-13");
  await expect(page.getByTestId("record-date")).toHaveValue("2026-03-13");
  await expect(page.getByTestId("canvas-status")).toContainText(
    "单击留白补整段",
  );
  const entry = page.getByTestId("canvas-entry");
  await page.getByTestId("canvas-gap").first().focus();
  await page.keyboard.press("Enter");
  await expect(entry).toBeVisible();
  await expect(input(page)).toBeFocused();
  await page.keyboard.type("散步");
  await expect(input(page)).toHaveValue(/散步$/);
  await page.keyboard.press("Escape");
  await expect(entry).toBeHidden();
  await expect(page.getByTestId("canvas-scroll")).toBeFocused();
});

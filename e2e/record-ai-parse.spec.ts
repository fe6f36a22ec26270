import type { Page } from "@playwright/test";
import { API_BASE } from "./environment";
import { expect, registerUser, seedSession, test } from "./fixtures";

// The page's clock starts at 12:00 on 2026-11-05 in Shanghai; the record page shows that day.
const NOW = new Date("2026-11-05T04:00:00Z");
const SHOTS = "../test-results/screenshots";

const draft = (page: Page) => page.getByTestId("ai-parse-draft");
const message = (page: Page) => page.getByTestId("ai-parse-message");

async function saveDraft(page: Page, text: string) {
  await draft(page).fill(text);
  await page.getByTestId("ai-parse-save").click();
}

for (const [theme, label] of [
  ["liquid", "light"],
  ["night", "dark"],
] as const) {
  test(`free text becomes draft lines that are checked before one batch save (${label})`, async ({ page, request }) => {
    test.setTimeout(60_000);
    const user = await registerUser(request);
    await seedSession(page, user);
    await page.addInitScript(
      ([key]) => {
        localStorage.setItem("corvalesse-theme-intro-20261015", "done");
        localStorage.setItem("corvalesse-theme", key);
      },
      [theme] as const,
    );
    await page.clock.install({ time: NOW });
    await page.goto("/app?date=2026-11-05");
    await page.getByTestId("capture-input").fill("上午开了两小时会，下午读书");
    await expect(page.getByTestId("capture-save")).toHaveText("自然语言也可以记录，试试旁边的 AI 解析");
    // The box's own assistant entry is on screen, so the floating button stays out of the way.
    await expect(page.getByTestId("assistant-button")).toBeHidden();

    await page.getByTestId("capture-ai-parse").click();
    await expect(draft(page)).toHaveValue("待补充-待补充 开会\n待补充-待补充 读书");
    await expect(page.getByTestId("ai-parse-heading")).toHaveText("AI 解析结果");
    await expect(page.getByTestId("ai-parse-count")).toHaveText("2条 · 可直接编辑");
    await expect(page.getByTestId("capture-preview")).toHaveCount(0);
    await page.screenshot({ path: `${SHOTS}/record-ai-parse-${label}.png` });

    // Missing times are never guessed, so such a line cannot be saved.
    await page.getByTestId("ai-parse-save").click();
    await expect(message(page)).toHaveText("第1条：请补充开始和结束时间，AI 不会猜测缺失时间");
    await expect(message(page)).toBeFocused();
    await saveDraft(page, "09:00-待补充 开会");
    await expect(message(page)).toHaveText("第1条：请补充开始和结束时间，AI 不会猜测缺失时间");

    await saveDraft(page, "23:30-00:30 写日志");
    await expect(message(page)).toHaveText("第1条：结束时间必须晚于开始时间；跨午夜请调整结束日期");
    await saveDraft(page, "09:00-10:00 读书\n09:30-10:30 开会");
    await expect(message(page)).toHaveText("第1、2行时间重叠，请修改时间或删除其中一行");

    // Across midnight with the end's date: one record.
    await saveDraft(page, "2026-09-05 23:30-2026-09-06 00:30 写日志");
    await expect(message(page)).toHaveText("已保存1条普通时间记录。上方原文保留供核对，请勿再次发送同一批内容。");
    await expect(draft(page)).toHaveValue("");
    const auth = { Authorization: `Bearer ${user.token}` };
    const list = await (
      await request.get(`${API_BASE}/records?startDate=2026-09-05&endDate=2026-09-06`, { headers: auth })
    ).json();
    expect(list.data.records.map((r: { content: string; startTime: string; endTime: string }) => [r.content, r.startTime, r.endTime])).toEqual([
      ["写日志", "2026-09-05T15:30:00.000Z", "2026-09-05T16:30:00.000Z"],
    ]);

    // A line that overlaps the stored record is stopped by the service's check.
    await saveDraft(page, "2026-09-05 23:00-23:45 复盘");
    await expect(message(page)).toHaveText(
      "第1 行与已有记录时间重叠，请修改时间或删除该行。已有记录不会被覆盖。",
    );
    await saveDraft(page, "2026-09-05 23:30-2026-09-06 00:30 写日志");
    await expect(message(page)).toHaveText("第1 行已存在相同记录，请修改时间或删除该行。已有记录不会被覆盖。");
  });
}

test("清空重来 asks first and then empties the panel and the capture box", async ({ page, request }) => {
  const user = await registerUser(request);
  await seedSession(page, user);
  await page.clock.install({ time: NOW });
  await page.goto("/app?date=2026-11-05");
  await page.getByTestId("capture-input").fill("昨晚复习了一个半小时");
  await page.getByTestId("capture-ai-parse").click();
  await expect(draft(page)).toHaveValue("待补充-待补充 复习");
  await page.getByTestId("ai-parse-restart").click();
  await expect(page.getByText("将清空原文和未保存的解析结果，不影响已保存记录。")).toBeVisible();
  await page.getByRole("button", { name: "确认清空" }).click();
  await expect(page.getByTestId("capture-input")).toHaveValue("");
  await expect(draft(page)).toHaveValue("");
});

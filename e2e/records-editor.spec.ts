import type { APIRequestContext } from "@playwright/test";
import { API_BASE } from "./environment";
import { expect, test, type TestUser } from "./fixtures";

const DAY = "2026-03-10";
const at = (time: string) => new Date(`${DAY}T${time}:00+08:00`).toISOString();

async function seed(api: APIRequestContext, user: TestUser) {
  const rows = [
    ["09:00", "10:00", "读书", "学习"],
    ["11:00", "12:00", "开会", "工作"],
  ] as const;
  const response = await api.post(`${API_BASE}/records/batch`, {
    data: rows.map(([start, end, content, tag]) => ({
      startTime: at(start),
      endTime: at(end),
      content,
      tags: [tag],
      hierarchicalTags: [{ full: tag, primary: tag }],
      images: [],
      rating: 0,
    })),
    headers: { Authorization: `Bearer ${user.token}` },
  });
  expect(response.ok()).toBe(true);
  return ((await response.json()).data.records as { id: number }[]).map((r) => r.id);
}

async function stored(api: APIRequestContext, user: TestUser, id: number) {
  const response = await api.get(`${API_BASE}/records/${id}`, {
    headers: { Authorization: `Bearer ${user.token}` },
  });
  return response.ok() ? (await response.json()).data.record : null;
}

test("a canvas block is edited, refused on overlap without losing input, and deleted everywhere", async ({
  signedInPage: page,
  signedInUser: user,
  request,
}) => {
  test.setTimeout(60_000);
  const [readingId] = await seed(request, user);
  await page.goto(`/app?date=${DAY}`);
  const blocks = page.getByTestId("canvas-block");
  await expect(blocks).toHaveCount(2);
  await expect(page.getByTestId("summary-total")).toHaveText("2h 0m");

  // Change the end and swap the tag for a new one typed in the selector.
  await blocks.filter({ hasText: "读书" }).click();
  const editor = page.getByTestId("record-editor");
  await expect(editor).toBeVisible();
  await expect(editor.getByTestId("record-editor-duration")).toHaveText("60 分钟");
  await editor.getByTestId("record-editor-end").fill(`${DAY}T10:30`);
  await expect(editor.getByTestId("record-editor-duration")).toHaveText("90 分钟");
  await editor.getByTestId("record-editor-tag-remove").click();
  await editor.getByTestId("record-editor-add-tag").click();
  const picker = page.getByTestId("tag-picker");
  await picker.getByTestId("tag-picker-search").fill("阅读/小说");
  await picker.getByTestId("tag-picker-search").press("Enter");
  await expect(editor.getByTestId("record-editor-tags")).toContainText("#阅读/小说");
  // Escape closes the selector first; the editor stays.
  await page.keyboard.press("Escape");
  await expect(picker).toBeHidden();
  await expect(editor).toBeVisible();
  await editor.getByTestId("record-editor-save").click();
  await expect(
    page.getByTestId("toast-success").filter({ hasText: "记录更新成功，并学习了 2 个新标签！" }),
  ).toBeVisible();
  await expect(editor).toBeHidden();
  await expect(blocks.filter({ hasText: "读书" })).toContainText("09:00 – 10:30");
  await expect(page.getByTestId("summary-total")).toHaveText("2h 30m");
  await expect(page.getByTestId("summary-shares")).toContainText("阅读");
  const saved = await stored(request, user, readingId);
  expect(saved.startTime).toBe(at("09:00"));
  expect(saved.endTime).toBe(at("10:30"));
  expect(saved.hierarchicalTags.map((t: { full: string }) => t.full)).toEqual(["阅读/小说"]);

  // An end inside the meeting is refused by the service; the dialog keeps what was typed.
  await blocks.filter({ hasText: "读书" }).click();
  await editor.getByTestId("record-editor-content").fill("读书 第二章");
  await editor.getByTestId("record-editor-end").fill(`${DAY}T11:30`);
  await editor.getByTestId("record-editor-save").click();
  await expect(page.getByTestId("toast-error").filter({ hasText: "时间与已有记录重叠" })).toBeVisible();
  await expect(editor).toBeVisible();
  await expect(editor.getByTestId("record-editor-end")).toHaveValue(`${DAY}T11:30`);
  await expect(editor.getByTestId("record-editor-content")).toHaveValue("读书 第二章");
  expect((await stored(request, user, readingId)).endTime).toBe(at("10:30"));

  // Escape closes, then delete after confirming.
  await page.keyboard.press("Escape");
  await expect(editor).toBeHidden();
  await blocks.filter({ hasText: "读书" }).click();
  await editor.getByTestId("record-editor-delete").click();
  const question = page.getByTestId("choice-dialog");
  await expect(question.getByTestId("choice-message")).toHaveText(
    "确定要删除这条记录吗？\n读书\n此操作无法撤销。",
  );
  await question.getByTestId("choice-confirm").click();
  await expect(page.getByTestId("toast-success").filter({ hasText: "记录已删除" })).toBeVisible();
  await expect(blocks).toHaveCount(1);
  await expect(page.getByTestId("summary-total")).toHaveText("1h 0m");
  expect(await stored(request, user, readingId)).toBeNull();
});

test("the editor reads the tag library from the service and tells what it learned only for a stored record", async ({
  signedInPage: page,
  signedInUser: user,
  request,
}) => {
  await seed(request, user);
  // Made after the page's stored user record: only the service knows this tag.
  const made = await request.post(`${API_BASE}/users/tags`, {
    data: { tagName: "学习" },
    headers: { Authorization: `Bearer ${user.token}` },
  });
  expect(made.ok()).toBe(true);
  await page.goto(`/app?date=${DAY}`);
  const blocks = page.getByTestId("canvas-block");
  const editor = page.getByTestId("record-editor");
  const picker = page.getByTestId("tag-picker");
  const learned = page.getByTestId("toast-success").filter({ hasText: "自动学习新标签" });

  await blocks.filter({ hasText: "读书" }).click();
  await editor.getByTestId("record-editor-add-tag").click();
  // The library holds the record's own tag (learned by the service when it was written) and the
  // one only the service knows.
  await expect(picker).toContainText("完整标签库 (2个)");
  await expect(picker).toContainText("#学习");
  await picker.getByTestId("tag-picker-search").fill("运动/跑步");
  await picker.getByTestId("tag-picker-search").press("Enter");
  await page.keyboard.press("Escape");
  // A refused save (the end runs into the meeting) says nothing about learning.
  await editor.getByTestId("record-editor-end").fill(`${DAY}T11:30`);
  await editor.getByTestId("record-editor-save").click();
  await expect(page.getByTestId("toast-error").filter({ hasText: "时间与已有记录重叠" })).toBeVisible();
  await expect(learned).toHaveCount(0);

  await editor.getByTestId("record-editor-end").fill(`${DAY}T10:00`);
  await editor.getByTestId("record-editor-tag-remove").first().click();
  await editor.getByTestId("record-editor-add-tag").click();
  await picker.getByTestId("tag-picker-search").fill("健身/力量");
  await picker.getByTestId("tag-picker-search").press("Enter");
  await page.keyboard.press("Escape");
  await editor.getByTestId("record-editor-save").click();
  await expect(learned.filter({ hasText: "自动学习新标签: 健身, 健身/力量" })).toBeVisible();
  await expect(editor).toBeHidden();
});

import type { APIRequestContext, Page } from "@playwright/test";
import { API_BASE } from "./environment";
import { expect, test, type TestUser } from "./fixtures";

// The service words its refusals in Simplified Chinese beside a code; a page in another language
// shows the client's text for that code, with the values the service put into its message.

const DAY = "2026-03-10";
const at = (time: string) => new Date(`${DAY}T${time}:00+08:00`).toISOString();
const CHINESE = /[\u4e00-\u9fff]{2,}/;

async function speakEnglish(page: Page) {
  await page.addInitScript(() => localStorage.setItem("qz-lang", "en"));
}

async function seedRecords(api: APIRequestContext, user: TestUser) {
  const rows = [
    ["09:00", "10:00", "读书"],
    ["11:00", "12:00", "开会"],
  ] as const;
  const response = await api.post(`${API_BASE}/records/batch`, {
    data: rows.map(([start, end, content]) => ({
      startTime: at(start),
      endTime: at(end),
      content,
      tags: [],
      hierarchicalTags: [],
      images: [],
      rating: 0,
    })),
    headers: { Authorization: `Bearer ${user.token}` },
  });
  expect(response.ok()).toBe(true);
}

test.describe("refusals of the service on an English page", () => {
  test("a record that runs into another is refused in English, naming the record it meets", async ({
    signedInPage: page,
    signedInUser: user,
    request,
  }) => {
    await seedRecords(request, user);
    await speakEnglish(page);
    await page.goto(`/app?date=${DAY}`);
    const editor = page.getByTestId("record-editor");
    await page.getByTestId("canvas-block").filter({ hasText: "读书" }).click();
    await editor.getByTestId("record-editor-end").fill(`${DAY}T11:30`);
    await editor.getByTestId("record-editor-save").click();
    const refusal = page.getByTestId("toast-error");
    await expect(refusal).toContainText(
      "The time overlaps an existing record (2026-03-10 11:00 – 12:00 开会); adjust the time and save again",
    );
    // The user's own words stay as written; none of the service's wording shows.
    expect((await refusal.innerText()).replace("开会", "")).not.toMatch(
      CHINESE,
    );
    await expect(editor).toBeVisible();
  });

  test("an over-long todo title is refused in English with the limit the service names", async ({
    signedInPage: page,
  }) => {
    await speakEnglish(page);
    await page.goto("/todo");
    await page.getByTestId("todo-new-menu").click();
    await page.getByRole("menuitem", { name: "Add several" }).click();
    const text = page.getByTestId("batch-text");
    await expect(text).toBeFocused();
    await text.fill(["Water the plants", "x".repeat(501)].join("\n"));
    await text.press("Control+Enter");
    await expect(page.getByTestId("batch-item")).toHaveCount(2);
    await page.getByTestId("batch-create").click();
    const result = page.getByTestId("batch-result");
    await expect(result).toContainText(
      "The task title may have at most 500 characters",
    );
    await expect(result).not.toContainText("任务标题");
  });
});

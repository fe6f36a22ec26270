import type { APIRequestContext, Page } from "@playwright/test";
import { expect, test, type TestUser } from "./fixtures";
import { API_BASE } from "./environment";
import { contrastOf } from "./contrast";

const toast = (page: Page) => page.getByTestId("tg-toast");
const row = (page: Page, level: number, path: string) =>
  page.locator(`[data-col="${level}"] [data-path="${path}"]`);
const detail = (page: Page) => page.getByTestId("tag-detail");

async function createFromHeader(page: Page, path: string) {
  await page.getByTestId("tag-new").click();
  await page.getByTestId("tag-new-input").fill(path);
  await page.getByTestId("tag-new-input").press("Enter");
}

/** Runs the change the detail panel proposed: waits for the impact, confirms, waits for the result. */
async function confirmChange(page: Page, records: number) {
  const dialog = page.getByTestId("tag-change-dialog");
  await expect(dialog.getByTestId("tag-change-impact")).toContainText(
    `${records}条记录`,
  );
  await dialog.getByTestId("tag-change-confirm").click();
  await expect(dialog).toBeHidden();
  await expect(toast(page)).toContainText(`完成，已同步 ${records} 条记录`);
}

async function recordTags(
  api: APIRequestContext,
  user: TestUser,
): Promise<string[][]> {
  const response = await api.get(`${API_BASE}/records`, {
    headers: { Authorization: `Bearer ${user.token}` },
    params: { limit: 100 },
  });
  const body = (await response.json()) as {
    data: {
      records: { tags: string[]; hierarchicalTags: { full: string }[] }[];
    };
  };
  return body.data.records.map((r) => r.hierarchicalTags.map((h) => h.full));
}

test("the tag page creates, renames, moves, merges, colours, archives and deletes tags, and each survives a reload", async ({
  signedInPage: page,
  signedInUser: user,
  request,
}) => {
  // One long flow against the real service: seven changes, each with its own round trips.
  test.setTimeout(120_000);
  await page.goto("/tags");
  // The page's chunk and first replies can take a while on a loaded machine.
  await expect(page.getByTestId("tag-summary")).toContainText("共 0 个标签", {
    timeout: 20_000,
  });

  // Create: a nested path from the header (missing parents are added), a root from its column.
  await createFromHeader(page, "工作 / 项目A");
  await expect(toast(page)).toContainText("已新建 工作 / 项目A");
  await expect(row(page, 2, "工作/项目A")).toBeVisible();
  await createFromHeader(page, "生活/阅读");
  await expect(row(page, 1, "生活")).toBeVisible();
  await page
    .locator('[data-col="1"]')
    .getByRole("button", { name: "＋ 在这里新建" })
    .click();
  await page.locator('[data-create-input="1"]').fill("学习");
  await page.locator('[data-create-input="1"]').press("Enter");
  await expect(toast(page)).toContainText("已新建 学习");
  await createFromHeader(page, "阅读");
  await expect(row(page, 1, "阅读")).toBeVisible();

  // One record carries 工作/项目A, so every change below must rewrite it too.
  const created = await request.post(`${API_BASE}/records`, {
    headers: { Authorization: `Bearer ${user.token}` },
    data: {
      content: "写周报",
      startTime: "2026-03-02T01:00:00.000Z",
      endTime: "2026-03-02T02:00:00.000Z",
      tags: ["工作"],
      hierarchicalTags: [
        { full: "工作/项目A", primary: "工作", secondary: "项目A" },
      ],
    },
  });
  expect(created.ok(), await created.text()).toBe(true);

  // Rename 工作/项目A to 项目B: the preview counts the record.
  await row(page, 1, "工作").click();
  await row(page, 2, "工作/项目A").click();
  await detail(page).getByRole("button", { name: "改名" }).click();
  await detail(page).getByPlaceholder("新的名字").fill("项目B");
  await detail(page).getByRole("button", { name: "预览改名" }).click();
  await confirmChange(page, 1);
  await expect(detail(page).locator(".tg-detail-name")).toHaveText("项目B");

  // Move 工作/项目B under 学习.
  await detail(page).getByRole("button", { name: "移动到…" }).click();
  await detail(page).locator('[data-target="学习"]').click();
  await confirmChange(page, 1);
  await expect(detail(page).locator(".tg-detail-path")).toHaveText(
    "学习 / 项目B",
  );

  // Merge 生活/阅读 into 阅读 (same name, offered first).
  await row(page, 1, "生活").click();
  await row(page, 2, "生活/阅读").click();
  await detail(page).getByRole("button", { name: "合并到另一个标签" }).click();
  await expect(detail(page).locator(".tg-pick").first()).toContainText("同名");
  await detail(page).locator('[data-target="阅读"]').click();
  await confirmChange(page, 0);

  // Colour 学习 with the sixth swatch.
  await row(page, 1, "学习").click();
  await detail(page).locator('[data-color="#3fbf7f"]').click();
  await expect(detail(page).locator('[data-color="#3fbf7f"]')).toHaveAttribute(
    "aria-pressed",
    "true",
  );
  await expect(detail(page).getByTestId("tag-reset-color")).toBeVisible();

  // Archive 生活.
  await row(page, 1, "生活").click();
  await detail(page)
    .getByRole("button", { name: "归档（记录时不再出现）" })
    .click();
  await expect(toast(page)).toContainText("已归档 1 个标签");
  await expect(detail(page).getByTestId("tag-status")).toHaveText("已归档");

  // Delete 阅读 permanently.
  await row(page, 1, "阅读").click();
  await detail(page).getByRole("button", { name: "删除…" }).click();
  const remove = detail(page).getByRole("button", {
    name: "永久删除",
    exact: true,
  });
  await expect(remove).toBeDisabled();
  await detail(page).getByLabel("我了解不可恢复").check();
  await remove.click();
  await expect(toast(page)).toContainText("已删除");
  await expect(row(page, 1, "阅读")).toHaveCount(0);

  // Everything holds after a reload, read back from the service.
  await page.reload();
  await expect(page.getByTestId("tag-summary")).toContainText("共 4 个标签", {
    timeout: 20_000,
  });
  await expect(page.locator('[data-col="1"] .tg-row')).toHaveCount(3);
  await expect(row(page, 1, "阅读")).toHaveCount(0);
  await row(page, 1, "工作").click();
  await expect(page.locator('[data-col="2"] .tg-row')).toHaveCount(0);
  await row(page, 1, "学习").click();
  await expect(row(page, 2, "学习/项目B")).toBeVisible();
  await expect(detail(page).locator('[data-color="#3fbf7f"]')).toHaveAttribute(
    "aria-pressed",
    "true",
  );
  await expect(row(page, 1, "学习").locator(".tg-swatch")).toHaveCSS(
    "background-color",
    "rgb(63, 191, 127)",
  );
  await row(page, 1, "生活").click();
  await expect(row(page, 1, "生活")).toContainText("已归档");
  await expect(page.locator('[data-col="2"] .tg-row')).toHaveCount(0);

  expect(await recordTags(request, user)).toEqual([["学习/项目B"]]);
});

test("tags of records written through the batch API reach the library, are not idle, and the detail labels read well", async ({
  signedInPage: page,
  signedInUser: user,
  request,
}) => {
  const written = await request.post(`${API_BASE}/records/batch`, {
    headers: { Authorization: `Bearer ${user.token}` },
    data: [
      {
        content: "写了一章",
        startTime: "2026-03-02T01:00:00.000Z",
        endTime: "2026-03-02T02:00:00.000Z",
        tags: ["写作"],
        hierarchicalTags: [
          { full: "写作/小说", primary: "写作", secondary: "小说" },
        ],
      },
    ],
  });
  expect(written.status()).toBe(201);
  await page.goto("/tags");
  for (const theme of ["liquid", "liquid-night"]) {
    await page.evaluate(
      (key) => localStorage.setItem("corvalesse-theme", key),
      theme,
    );
    await page.reload();
    await expect(page.getByTestId("tag-summary")).toContainText("共 2 个标签", {
      timeout: 20_000,
    });
    await row(page, 1, "写作").click();
    const label = detail(page).locator(".tg-stats dt").first();
    await expect(label).toBeVisible();
    expect(await contrastOf(label), theme).toBeGreaterThanOrEqual(4.5);
  }
  // Learned a moment ago and never used since 2026: young, so not long unused.
  await page.getByTestId("tag-tab-tidy").click();
  await expect(page.getByTestId("tag-tidy")).not.toContainText("写作/小说");
});

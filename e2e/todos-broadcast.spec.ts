import type { Page } from "@playwright/test";
import { expect, test } from "./fixtures";

const rows = (page: Page) => page.getByTestId("today-todos-row");

async function openTodayList(page: Page) {
  await page.goto("/todo");
  await expect(page.getByTestId("today-todos")).toBeVisible();
  await expect(page.getByText("今天还没有安排")).toBeVisible();
  // Survives only as long as the page is not reloaded.
  await page.evaluate(() => {
    (window as unknown as { notReloaded: boolean }).notReloaded = true;
  });
}

async function stillSamePage(page: Page) {
  return page.evaluate(
    () => (window as unknown as { notReloaded?: boolean }).notReloaded === true,
  );
}

test("a todo created in one page appears in a second page of the same origin without a reload, and its completion travels back", async ({
  signedInPage: first,
}) => {
  const second = await first.context().newPage();
  await openTodayList(first);
  await openTodayList(second);

  await first.getByTestId("today-todos-input").fill("写方案 #工作");
  await first.getByTestId("today-todos-input").press("Enter");
  await expect(rows(first)).toHaveCount(1);

  await expect(rows(second)).toHaveCount(1);
  await expect(rows(second).first()).toContainText("写方案");
  await expect(rows(second).first()).toContainText("工作");
  expect(await stillSamePage(second)).toBe(true);

  await rows(second).first().getByRole("checkbox").check();
  await expect(first.getByText("已完成 1 / 1 项")).toBeVisible();
  await expect(rows(first).first().getByRole("checkbox")).toBeChecked();
  expect(await stillSamePage(first)).toBe(true);
});

import type { APIRequestContext, Page } from "@playwright/test";
import { API_BASE } from "./environment";
import {
  expect,
  registerUser,
  seedSession,
  solveCaptcha,
  test,
  type TestUser,
} from "./fixtures";

// The capture box's quick tag lists belong to one account. Every step below stays inside the
// running page: a reload would empty the lists anyway and hide a leak.

const SECRET = "甲的秘密";
const OWN = "乙的运动";

const picker = (page: Page) => page.getByTestId("capture-tags-picker");

/** A record of the user's, written straight to the service so the page sees no write. */
async function recordWithTag(
  api: APIRequestContext,
  user: TestUser,
  tag: string,
) {
  const created = await api.post(`${API_BASE}/records`, {
    headers: { Authorization: `Bearer ${user.token}` },
    data: {
      content: "跑步",
      startTime: new Date(Date.now() - 3 * 3600_000).toISOString(),
      endTime: new Date(Date.now() - 2 * 3600_000).toISOString(),
      tags: [tag],
    },
  });
  expect(created.ok(), await created.text()).toBe(true);
}

/** Records a line with the first account's tag and sees it offered by the tag selector. */
async function recordSecretAndSeeIt(page: Page) {
  await page.goto("/app");
  await expect(page.getByTestId("canvas-status")).not.toHaveText(
    "正在读取当天记录…",
  );
  await page.getByTestId("capture-input").fill(`09:00-10:00 读书 #${SECRET}`);
  await page.getByTestId("capture-save").click();
  await expect(
    page
      .getByTestId("toast-success")
      .filter({ hasText: "成功保存 1 条记录！" }),
  ).toBeVisible();
  await page.getByTestId("capture-tags").click();
  await expect(picker(page)).toContainText(`#${SECRET}`);
  await page.keyboard.press("Escape");
  await expect(picker(page)).toBeHidden();
  await page.evaluate(
    () => ((window as { loadMarker?: number }).loadMarker = 1),
  );
}

/** Opens the tag selector of the second account: its own tag is there, the first's is not. */
async function expectOnlyOwnTags(page: Page) {
  await expect(page.getByTestId("canvas-status")).not.toHaveText(
    "正在读取当天记录…",
  );
  await page.getByTestId("capture-tags").click();
  await expect(picker(page)).toContainText(`#${OWN}`);
  await expect(picker(page)).not.toContainText(SECRET);
  expect(
    await page.evaluate(() => (window as { loadMarker?: number }).loadMarker),
  ).toBe(1);
}

test("after signing out and in as someone else, the tag selector offers none of the first account's tags", async ({
  page,
  request,
}) => {
  const first = await registerUser(request, "甲");
  const second = await registerUser(request, "乙");
  await recordWithTag(request, second, OWN);
  await seedSession(page, first);
  await recordSecretAndSeeIt(page);

  await page.getByTestId("user-button").click();
  await page.getByRole("menuitem", { name: "退出登录" }).click();
  await expect(page.getByTestId("landing-page")).toBeVisible();
  await page.getByTestId("landing-sign-in").click();
  await page.getByTestId("method-password").click();
  await page.getByTestId("sign-in-email").fill(second.email);
  await page.getByTestId("sign-in-password").fill(second.password);
  const image = page.getByTestId("captcha-image").locator("img");
  await expect(image).toHaveAttribute("src", /^data:image\/svg\+xml/);
  const source = (await image.getAttribute("src"))!;
  await page
    .getByTestId("captcha-answer")
    .fill(
      solveCaptcha(decodeURIComponent(source.slice(source.indexOf(",") + 1))),
    );
  await page.getByTestId("captcha-answer").press("Enter");
  await expect(page).toHaveURL(/\/app$/);

  await expectOnlyOwnTags(page);
});

test("switching account from another page, the tag selector offers none of the first account's tags", async ({
  page,
  request,
}) => {
  const first = await registerUser(request, "甲");
  const second = await registerUser(request, "乙");
  await recordWithTag(request, second, OWN);
  await seedSession(page, first);
  await page.addInitScript(
    ([saved]) => {
      if (sessionStorage.getItem("e2e-second-account")) return;
      sessionStorage.setItem("e2e-second-account", "1");
      const accounts = JSON.parse(
        localStorage.getItem("saved_accounts") ?? "[]",
      );
      accounts.push({ ...saved, lastLoginTime: new Date().toISOString() });
      localStorage.setItem("saved_accounts", JSON.stringify(accounts));
    },
    [{ user: second.user, token: second.token }] as const,
  );
  await recordSecretAndSeeIt(page);

  // Away from /app the switch is a route change, not a reload.
  await page.getByRole("link", { name: "标签管理" }).click();
  await expect(page).toHaveURL(/\/tags$/);
  await page.getByTestId("user-button").click();
  await page.getByRole("menuitem", { name: "切换账户" }).click();
  await page
    .getByTestId("account-switcher")
    .getByRole("button", { name: new RegExp(second.email) })
    .click();
  await expect(page).toHaveURL(/\/app$/);

  await expectOnlyOwnTags(page);
});

import type { Page } from "@playwright/test";
import type { TestUser } from "./fixtures";
import {
  expect,
  readOutbox,
  registerUser,
  revokeToken,
  seedSession,
  test,
} from "./fixtures";

/** Stores a further saved account beside the seeded one, as an earlier sign-in would have. */
async function saveAccount(page: Page, account: TestUser) {
  await page.addInitScript(
    ([entry]) => {
      if (sessionStorage.getItem("e2e-accounts")) return;
      sessionStorage.setItem("e2e-accounts", "1");
      const list = JSON.parse(localStorage.getItem("saved_accounts") ?? "[]");
      list.unshift({
        user: entry.user,
        token: entry.token,
        lastLoginTime: new Date().toISOString(),
      });
      localStorage.setItem("saved_accounts", JSON.stringify(list));
    },
    [{ user: account.user, token: account.token }] as const,
  );
}

async function openSwitcher(page: Page) {
  await page.getByTestId("user-button").click();
  await page.getByRole("menuitem", { name: "切换账户" }).click();
  const switcher = page.getByTestId("account-switcher");
  await expect(switcher).toContainText("当前账户");
  return switcher;
}

async function signInByCode(page: Page, email: string) {
  await page.getByTestId("get-code").click();
  // The account's sign-up mail is already in the outbox: wait for the one with the code.
  let code: string | undefined;
  await expect
    .poll(
      async () =>
        (code = /验证码是：(\d{6})/.exec(await readOutbox(email))?.[1]),
      { timeout: 20_000 },
    )
    .toBeTruthy();
  await page.getByTestId("sign-in-code").fill(code!);
  await page.getByTestId("sign-in-code").press("Enter");
}

const storedToken = (page: Page) =>
  page.evaluate(() => localStorage.getItem("auth_token"));

test.describe("sessions and accounts", () => {
  // The sidebar open in every tab, so the user button shows the signed-in name.
  test.beforeEach(async ({ context }) => {
    await context.addInitScript(() =>
      localStorage.setItem("corvalesse-sidebar-collapsed", "0"),
    );
  });

  test("switching back to an account that signed out asks it to sign in and keeps the current session", async ({
    page,
    request,
  }) => {
    const current = await registerUser(request, "Current");
    const earlier = await registerUser(request, "Earlier");
    await revokeToken(request, earlier.token);
    await seedSession(page, current);
    await saveAccount(page, earlier);
    await page.goto("/todo");
    const switcher = await openSwitcher(page);
    await switcher.getByRole("button", { name: /Earlier/ }).click();

    await expect(page).toHaveURL(/\/login\?/);
    await expect(page.getByTestId("sign-in-email")).toHaveValue(earlier.email);
    await expect(page.getByTestId("session-expired")).toHaveCount(0);
    expect(await storedToken(page)).toBe(current.token);

    // Going back returns to the page, still signed in as before. (A click right after the page
    // opened counts as a double click and is dropped, so it is repeated until it lands.)
    await expect(async () => {
      await page.getByTestId("account-sign-in-back").click();
      await expect(page).toHaveURL(/\/todo$/, { timeout: 1000 });
    }).toPass();
    await expect(page.getByTestId("user-button")).toContainText("Current");
    expect(await storedToken(page)).toBe(current.token);
  });

  test("signing in another account returns to the page the person was on, with both accounts saved", async ({
    page,
    request,
  }) => {
    const current = await registerUser(request, "Current");
    const other = await registerUser(request, "Other");
    await seedSession(page, current);
    await page.goto("/settings");
    const switcher = await openSwitcher(page);
    await switcher.getByRole("button", { name: "登录其他账户" }).click();
    await expect(page).toHaveURL(/\/login\?/);
    await page.getByTestId("sign-in-email").fill(other.email);
    await signInByCode(page, other.email);

    await expect(page).toHaveURL(/\/settings$/);
    await expect(page.getByTestId("user-button")).toContainText("Other");
    const saved = await page.evaluate(() =>
      JSON.parse(localStorage.getItem("saved_accounts") ?? "[]").map(
        (entry: { user: { id: number } }) => entry.user.id,
      ),
    );
    expect(saved).toEqual([current.id, other.id]);
  });

  test("a sign-out in one tab signs the other tabs out", async ({
    page,
    context,
    request,
  }) => {
    const user = await registerUser(request, "Tabs");
    await seedSession(page, user);
    await page.goto("/todo");
    const second = await context.newPage();
    await second.goto("/settings");
    await expect(second.getByTestId("user-button")).toContainText("Tabs");

    await page.getByTestId("user-button").click();
    await page.getByRole("menuitem", { name: "退出登录" }).click();
    await expect(page.getByTestId("landing-page")).toBeVisible();
    await expect(second.getByTestId("landing-page")).toBeVisible();
    await expect(second.getByTestId("user-button")).toHaveCount(0);
  });
});

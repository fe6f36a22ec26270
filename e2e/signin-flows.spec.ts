import { execFileSync } from "node:child_process";
import { join } from "node:path";
import type { Page } from "@playwright/test";
import {
  expect,
  readOutbox,
  registerUser,
  solveCaptcha,
  test,
  uniqueEmail,
} from "./fixtures";
import { API_BASE, DATA_DIR_VARIABLE } from "./environment";

/** The arithmetic question is read from the picture the page shows, as a person would. */
async function captchaSource(page: Page): Promise<string> {
  const image = page.getByTestId("captcha-image").locator("img");
  await expect(image).toHaveAttribute("src", /^data:image\/svg\+xml/);
  return (await image.getAttribute("src"))!;
}

async function answerCaptcha(page: Page): Promise<string> {
  const source = await captchaSource(page);
  return solveCaptcha(
    decodeURIComponent(source.slice(source.indexOf(",") + 1)),
  );
}

async function wrongAnswer(page: Page): Promise<string> {
  return String(Number(await answerCaptcha(page)) + 1);
}

/** Opens the password form and types the address and password; the captcha is left to the caller. */
async function fillPasswordForm(page: Page, email: string, password: string) {
  await page.goto("/login");
  await page.getByTestId("method-password").click();
  await page.getByTestId("sign-in-email").fill(email);
  await page.getByTestId("sign-in-password").fill(password);
}

async function signInByPassword(page: Page, email: string, password: string) {
  await fillPasswordForm(page, email, password);
  await page.getByTestId("captcha-answer").fill(await answerCaptcha(page));
  // Enter in the last field submits the form.
  await page.getByTestId("captcha-answer").press("Enter");
}

async function signOut(page: Page) {
  await page.getByTestId("user-button").click();
  await page.getByRole("menuitem", { name: "退出登录" }).click();
  await expect(page.getByTestId("landing-page")).toBeVisible();
}

function linkToken(mail: string, path: string): string {
  const token = new RegExp(`${path}\\?token=([A-Za-z0-9_-]+)`).exec(mail)?.[1];
  if (!token) throw new Error(`no ${path} link in:\n${mail}`);
  return token;
}

test.describe
  .serial("a new person's account from sign-up to password reset", () => {
  const email = uniqueEmail("journey");
  const password = "first-pass-1";
  const newPassword = "second-pass-2";

  test("registers with a mailed link and the captcha, after one wrong answer", async ({
    localPage: page,
    context,
  }) => {
    test.setTimeout(60_000);
    await page.goto("/login");
    await page.getByTestId("to-register").click();
    await page.getByTestId("register-email").fill(email);
    await page.getByTestId("register-email").press("Enter");
    await expect(
      page.getByTestId("toast-success").filter({
        hasText: "验证邮件已发送到您的邮箱，请查收邮件并点击验证链接",
      }),
    ).toBeVisible();
    await expect(page.getByTestId("polling-note")).toContainText(
      "正在自动检测验证状态",
    );

    const token = linkToken(await readOutbox(email), "verify-email");
    const linkTab = await context.newPage();
    await linkTab.goto(`/verify-email?token=${token}`);
    await expect(linkTab.getByTestId("verify-success")).toContainText(
      "恭喜您，邮箱验证成功！",
    );
    await linkTab.close();

    // Polling notices the verification by itself and moves on to the account step.
    await expect(page.getByTestId("wizard-step-2")).toBeVisible({
      timeout: 10_000,
    });
    await page.getByTestId("register-nickname").fill("新来的舟");
    await page.getByTestId("register-password").fill(password);
    await page.getByTestId("register-confirm").fill(password);
    const firstCaptcha = await captchaSource(page);
    await page.getByTestId("captcha-answer").fill(await wrongAnswer(page));
    await page.getByTestId("complete-registration").click();
    await expect(page.getByTestId("wizard-error-2")).toHaveText(
      "验证码错误，请重新输入",
    );
    await expect.poll(() => captchaSource(page)).not.toBe(firstCaptcha);
    await expect(page.getByTestId("captcha-answer")).toHaveValue("");

    await page.getByTestId("captcha-answer").fill(await answerCaptcha(page));
    await page.getByTestId("captcha-answer").press("Enter");
    await expect(page.getByTestId("wizard-step-3")).toContainText("注册成功！");
    await page.getByTestId("enter-app").click();
    await expect(page).toHaveURL(/\/app$/);
    await expect(page.getByTestId("app-frame")).toBeVisible();
    // A new account is offered the scene choice once; skipping it keeps the later steps clear.
    await page.getByTestId("scene-skip").click();
    await expect(page.getByTestId("scene-dialog")).toBeHidden();
  });

  test("signs in by password and signs out", async ({ localPage: page }) => {
    await signInByPassword(page, email, password);
    await expect(
      page.getByTestId("toast-success").filter({ hasText: "登录成功！" }),
    ).toBeVisible();
    await expect(page).toHaveURL(/\/app$/);
    await signOut(page);
  });

  test("signs in with a mailed code, and cannot ask twice within the minute", async ({
    localPage: page,
  }) => {
    await page.goto("/login");
    await page.getByTestId("sign-in-email").fill(email);
    await page.getByTestId("get-code").click();
    await expect(
      page
        .getByTestId("toast-success")
        .filter({ hasText: "验证码已发送到您的邮箱" }),
    ).toBeVisible();
    await expect(page.getByTestId("get-code")).toBeDisabled();
    await expect(page.getByTestId("get-code")).toHaveText(/^\s*\d{1,2}s\s*$/);
    const code = /验证码是：(\d{6})/.exec(await readOutbox(email))?.[1];
    expect(code).toBeDefined();

    await page.getByTestId("sign-in-code").fill(code!.slice(0, 5));
    await page.getByTestId("sign-in-code").press("Enter");
    await expect(page.getByTestId("sign-in-error")).toHaveText(
      "请输入6位验证码",
    );

    await page.getByTestId("sign-in-code").fill(code!);
    await page.getByTestId("sign-in-code").press("Enter");
    await expect(
      page.getByTestId("toast-success").filter({ hasText: "登录成功！" }),
    ).toBeVisible();
    await expect(page).toHaveURL(/\/app$/);
    await signOut(page);
  });

  test("resets a forgotten password from the mailed link and signs in with the new one", async ({
    localPage: page,
  }) => {
    test.setTimeout(60_000);
    await page.goto("/login");
    await page.getByTestId("method-password").click();
    await page.getByTestId("forgot-password").click();
    const dialog = page.getByTestId("forgot-password-dialog");
    await dialog.getByTestId("forgot-email").fill(email);
    await dialog.getByTestId("forgot-email").press("Enter");
    await expect(dialog.getByTestId("forgot-result")).toHaveText(
      "重置邮件已发送，请检查您的邮箱",
    );
    await expect(
      page.getByTestId("toast-success").filter({ hasText: "重置邮件发送成功" }),
    ).toBeVisible();
    await expect(dialog).toBeHidden({ timeout: 6_000 });

    const token = linkToken(await readOutbox(email), "reset-password");
    await page.goto(`/reset-password?token=${token}`);
    await page.getByTestId("reset-password").fill(newPassword);
    await page.getByTestId("reset-confirm").fill(newPassword + "x");
    await page.getByTestId("reset-submit").click();
    await expect(page.getByTestId("reset-error")).toHaveText(
      "两次输入的密码不一致",
    );
    await page.getByTestId("reset-confirm").fill(newPassword);
    await page.getByTestId("reset-confirm").press("Enter");
    await expect(page.getByTestId("reset-success")).toHaveText(
      "密码重置成功，请使用新密码登录",
    );
    await expect(page).toHaveURL(/\/login$/, { timeout: 8_000 });

    await signInByPassword(page, email, password);
    await expect(page.getByTestId("password-error")).toHaveText(
      "邮箱或密码错误，请检查后重试",
    );
    await signInByPassword(page, email, newPassword);
    await expect(page).toHaveURL(/\/app$/);
  });
});

test("the verification page lets the address be registered in the browser that opened the link", async ({
  localPage: page,
  request,
}) => {
  // Registration started elsewhere (another device): this browser holds no ticket but the link.
  const email = uniqueEmail("elsewhere");
  const mailed = await request.post(`${API_BASE}/auth/pre-register`, {
    data: { email },
  });
  expect(mailed.ok(), await mailed.text()).toBe(true);
  const token = linkToken(await readOutbox(email), "verify-email");

  await page.goto(`/verify-email?token=${token}`);
  await expect(page.getByTestId("verify-success")).toBeVisible();
  await page.getByTestId("verify-continue-here").click();
  await expect(page.getByTestId("wizard-step-2")).toContainText(email);
  await page.getByTestId("register-nickname").fill("换个浏览器");
  await page.getByTestId("register-password").fill("other-pass-1");
  await page.getByTestId("register-confirm").fill("other-pass-1");
  await page.getByTestId("captcha-answer").fill(await answerCaptcha(page));
  await page.getByTestId("complete-registration").click();
  await expect(page.getByTestId("wizard-step-3")).toContainText("注册成功！");
});

test.describe("sign-in refusals show their texts", () => {
  test("a wrong password shows the store's text and a fresh captcha; typing clears it", async ({
    localPage: page,
    request,
  }) => {
    const user = await registerUser(request);
    await fillPasswordForm(page, user.email, "not-the-password");
    const before = await captchaSource(page);
    await page.getByTestId("captcha-answer").fill(await answerCaptcha(page));
    await page.getByTestId("sign-in-submit").click();
    await expect(page.getByTestId("password-error")).toHaveText(
      "邮箱或密码错误，请检查后重试",
    );
    await expect.poll(() => captchaSource(page)).not.toBe(before);
    await expect(page.getByTestId("captcha-answer")).toHaveValue("");
    await page.getByTestId("sign-in-password").press("x");
    await expect(page.getByTestId("password-error")).toBeHidden();
  });

  test("an unknown e-mail is told to register first", async ({
    localPage: page,
  }) => {
    await signInByPassword(page, uniqueEmail("nobody"), "whatever-1");
    await expect(page.getByTestId("password-error")).toHaveText(
      "用户不存在，请先注册账户",
    );
    await expect(page).toHaveURL(/\/login$/);
  });

  test("an unverified e-mail is asked to verify and offered a new mail", async ({
    localPage: page,
    request,
  }) => {
    const user = await registerUser(request);
    // An account whose address was never confirmed (kept from before verification was required).
    execFileSync("sqlite3", [
      join(process.env[DATA_DIR_VARIABLE]!, "velmoria.db"),
      `UPDATE users SET email_verified = 0 WHERE email = '${user.email}'`,
    ]);
    await signInByPassword(page, user.email, user.password);
    await expect(page.getByTestId("password-error")).toHaveText(
      "请先验证您的邮箱地址后再登录",
    );
    await expect(page.getByTestId("resend-verification")).toBeVisible();
    await page.getByTestId("resend-verification").click();
    await expect(page.getByTestId("toast-error").first()).toBeVisible();
  });

  test("a wrong captcha answer shows the service's text and a fresh captcha", async ({
    localPage: page,
    request,
  }) => {
    const user = await registerUser(request);
    await fillPasswordForm(page, user.email, user.password);
    const before = await captchaSource(page);
    await page.getByTestId("captcha-answer").fill(await wrongAnswer(page));
    await page.getByTestId("captcha-answer").press("Enter");
    await expect(page.getByTestId("password-error")).toHaveText(
      "验证码错误，请重新输入",
    );
    await expect.poll(() => captchaSource(page)).not.toBe(before);
  });

  test("a second code request within the minute is refused with the service's wait", async ({
    localPage: page,
    request,
  }) => {
    const user = await registerUser(request);
    await page.goto("/login");
    await page.getByTestId("sign-in-email").fill(user.email);
    // The first request must have reached the service before the reload can cancel it.
    const sent = page.waitForResponse((r) =>
      r.url().includes("/auth/send-login-code"),
    );
    await page.getByTestId("get-code").click();
    await sent;
    await expect(page.getByTestId("get-code")).toBeDisabled();
    // A reload forgets the countdown; the service still holds the limit.
    await page.reload();
    await page.getByTestId("sign-in-email").fill(user.email);
    await page.getByTestId("get-code").click();
    await expect(page.getByTestId("sign-in-error")).toHaveText(
      /^请求过于频繁，请\d+秒后再试$/,
    );
    await expect(
      page.getByTestId("toast-error").filter({ hasText: "请求过于频繁" }),
    ).toBeVisible();
    await expect(page.getByTestId("get-code")).toBeEnabled();
  });

  test("form checks stop at the first problem before any request", async ({
    localPage: page,
  }) => {
    test.setTimeout(90_000);
    const requests: string[] = [];
    page.on("request", (r) => {
      if (r.url().includes("/api/auth/")) requests.push(r.url());
    });
    await page.goto("/login");
    await page.getByTestId("get-code").click();
    await expect(page.getByTestId("email-error")).toHaveText(
      "请先输入邮箱地址",
    );
    const submit = page.getByTestId("sign-in-submit");
    await submit.click();
    await expect(page.getByTestId("sign-in-error")).toHaveText(
      "请输入邮箱地址",
    );
    await page.getByTestId("sign-in-email").fill("not-an-address");
    await submit.click();
    await expect(page.getByTestId("sign-in-error")).toHaveText(
      "请输入有效的邮箱地址",
    );
    await page.getByTestId("sign-in-email").fill("a@b.co");
    await submit.click();
    await expect(page.getByTestId("sign-in-error")).toHaveText(
      "请输入邮箱验证码",
    );
    await page.getByTestId("sign-in-code").fill("12345");
    await submit.click();
    await expect(page.getByTestId("sign-in-error")).toHaveText(
      "请输入6位验证码",
    );

    await page.getByTestId("method-password").click();
    await page.getByTestId("sign-in-email").fill("a@b.co");
    await submit.click();
    await expect(page.getByTestId("sign-in-error")).toHaveText("请输入密码");
    await page.getByTestId("sign-in-password").fill("12345");
    await submit.click();
    await expect(page.getByTestId("sign-in-error")).toHaveText(
      "密码长度不能少于6位",
    );
    await page.getByTestId("sign-in-password").fill("123456");
    await submit.click();
    await expect(page.getByTestId("sign-in-error")).toHaveText("请输入验证码");
    expect(requests).toEqual([]);
  });

  test("the WeChat button meets the local service's refusal", async ({
    localPage: page,
  }) => {
    await page.goto("/login");
    await page.getByTestId("wechat-login").click();
    await expect(
      page
        .getByTestId("toast-error")
        .filter({ hasText: "本地服务不支持微信登录" }),
    ).toBeVisible();
    await expect(page).toHaveURL(/\/login$/);
  });

  test("a reset page without a token never sends a request", async ({
    localPage: page,
  }) => {
    let sent = false;
    page.on("request", (r) => {
      if (r.url().includes("/auth/reset-password")) sent = true;
    });
    await page.goto("/reset-password");
    await expect(page.getByTestId("reset-error")).toHaveText(
      "缺少重置令牌，请通过邮件中的链接访问此页面",
    );
    await page.getByTestId("reset-password").fill("new-pass-1");
    await page.getByTestId("reset-confirm").fill("new-pass-1");
    await page.getByTestId("reset-submit").click();
    await expect(page.getByTestId("reset-error")).toHaveText(
      "重置链接已失效，请重新申请",
    );
    expect(sent).toBe(false);
  });
});

test("English chosen from the sign-in page's language menu survives a reload", async ({
  localPage: page,
}) => {
  await page.goto("/login");
  await page.getByTestId("sign-in-language").click();
  const menu = page.getByTestId("sign-in-language-menu");
  await expect(menu.getByRole("menuitemradio")).toHaveText([
    "🇨🇳简体中文",
    "🇹🇼繁體中文",
    "🇺🇸English",
    "🇯🇵日本語",
    "🇪🇸Español",
    "🇰🇷한국어",
  ]);
  await menu.getByRole("menuitemradio", { name: "English" }).click();
  await expect(menu).toBeHidden();
  await expect(page.getByTestId("sign-in-submit")).toHaveText("Sign in");

  await page.reload();
  await expect(page.getByTestId("sign-in-submit")).toHaveText("Sign in");
  await expect(page.locator("html")).toHaveAttribute("lang", "en");
  await expect(page.getByTestId("sign-in-language")).toContainText("🇺🇸English");
});

import type { APIRequestContext, Page } from "@playwright/test";
import { API_BASE } from "./environment";
import {
  expect,
  readOutbox,
  solveCaptcha,
  test,
  uniqueEmail,
} from "./fixtures";

// Pictures of every sign-in screen for a person to look at, in a light and a dark theme.
const SHOTS = "../test-results/screenshots/signin";

async function answerCaptcha(page: Page): Promise<string> {
  const image = page.getByTestId("captcha-image").locator("img");
  await expect(image).toHaveAttribute("src", /^data:image\/svg\+xml/);
  const source = (await image.getAttribute("src"))!;
  return solveCaptcha(
    decodeURIComponent(source.slice(source.indexOf(",") + 1)),
  );
}

/** An address whose mailed link has been opened, with that link's token, ready for the account step. */
async function verifiedAddress(
  api: APIRequestContext,
): Promise<{ email: string; token: string }> {
  const email = uniqueEmail("shot");
  await api.post(`${API_BASE}/auth/pre-register`, { data: { email } });
  const token = /verify-email\?token=([A-Za-z0-9_-]+)/.exec(
    await readOutbox(email),
  )![1];
  await api.get(`${API_BASE}/auth/verify-email?token=${token}`);
  return { email, token };
}

for (const [theme, label] of [
  ["liquid", "light"],
  ["night", "dark"],
] as const) {
  test(`every sign-in screen in the ${label} theme`, async ({
    localPage: page,
    request,
  }) => {
    test.setTimeout(180_000);
    await page.addInitScript(
      ([key]) => {
        localStorage.setItem("corvalesse-theme-intro-20261015", "done");
        localStorage.setItem("corvalesse-theme", key);
      },
      [theme] as const,
    );
    const shot = (name: string) =>
      page.screenshot({ path: `${SHOTS}/${name}-${label}.png` });

    await page.goto("/login");
    await expect(page.locator("html")).toHaveAttribute("data-theme", theme);
    await page.getByTestId("sign-in-email").focus();
    await shot("login-code");
    await page.getByTestId("sign-in-language").click();
    await expect(
      page.getByTestId("sign-in-language-menu").getByRole("menuitemradio"),
    ).toHaveCount(6);
    await shot("login-language-menu");
    await page.keyboard.press("Escape");
    await expect(page.getByTestId("sign-in-language-menu")).toBeHidden();
    await page.getByTestId("method-password").click();
    await expect(page.getByTestId("captcha-image")).toBeVisible();
    await page.getByTestId("sign-in-email").fill("someone@example.com");
    await page.getByTestId("sign-in-password").fill("wrong-pass");
    await page.getByTestId("captcha-answer").fill(await answerCaptcha(page));
    await page.getByTestId("sign-in-submit").click();
    await expect(page.getByTestId("password-error")).toBeVisible();
    await shot("login-password-error");
    await page.getByTestId("forgot-password").click();
    await page.getByTestId("forgot-email").fill("someone@example.com");
    await shot("forgot-dialog");
    await page.keyboard.press("Escape");

    await page.getByTestId("to-register").click();
    await page.getByTestId("register-email").fill(uniqueEmail("shot"));
    await shot("register-email");
    await page.getByTestId("send-verification").click();
    await expect(page.getByTestId("polling-note")).toBeVisible();
    await shot("register-sent");

    const verified = await verifiedAddress(request);
    await page.goto(
      `/login?mode=register&emailVerified=true&email=${encodeURIComponent(verified.email)}&ticket=${verified.token}`,
    );
    await expect(page.getByTestId("wizard-step-2")).toBeVisible();
    await page.getByTestId("register-nickname").fill("林小舟");
    await page.getByTestId("register-password").fill("shot-pass-1");
    await page.getByTestId("register-confirm").fill("shot-pass-1");
    await page.getByTestId("captcha-answer").fill(await answerCaptcha(page));
    await shot("register-account");
    await page.getByTestId("complete-registration").click();
    await expect(page.getByTestId("wizard-step-3")).toBeVisible();
    await shot("register-done");
    await page.evaluate(() => {
      localStorage.removeItem("auth_token");
      localStorage.removeItem("user_info");
    });

    // A first sign-in by code makes an account without password: the prompt offers one.
    const newcomer = uniqueEmail("code");
    await page.goto("/login");
    await page.getByTestId("sign-in-email").fill(newcomer);
    await page.getByTestId("get-code").click();
    const code = /验证码是：(\d{6})/.exec(await readOutbox(newcomer))![1];
    await page.getByTestId("sign-in-code").fill(code);
    await shot("login-code-filled");
    await page.getByTestId("sign-in-code").press("Enter");
    await expect(page.getByTestId("set-password-prompt")).toBeVisible({
      timeout: 5_000,
    });
    await shot("set-password-prompt");
    await page.evaluate(() => {
      localStorage.removeItem("auth_token");
      localStorage.removeItem("user_info");
    });

    await page.goto("/verify-email?token=not-a-real-token");
    await expect(page.getByTestId("verify-error")).toBeVisible();
    await shot("verify-email-error");
    const pending = uniqueEmail("link");
    await request.post(`${API_BASE}/auth/pre-register`, {
      data: { email: pending },
    });
    const token = /verify-email\?token=([A-Za-z0-9_-]+)/.exec(
      await readOutbox(pending),
    )![1];
    await page.goto(`/verify-email?token=${token}`);
    await expect(page.getByTestId("verify-success")).toBeVisible();
    await shot("verify-email-success");

    await page.goto("/reset-password?token=shot");
    await page.getByTestId("reset-password").fill("new-pass");
    await shot("reset-password");

    await page.goto("/wechat-bind?temp_token=shot");
    await page.getByTestId("wechat-create").click();
    await expect(page.getByTestId("wechat-error")).toBeVisible();
    await shot("wechat-bind");
    await page.getByTestId("wechat-existing").click();
    await shot("wechat-bind-existing");

    // Longer texts of another language must still fit the forms.
    await page.goto("/login?mode=register");
    await page.getByTestId("sign-in-language").click();
    await page.getByRole("menuitemradio", { name: "English" }).click();
    await expect(page.getByTestId("send-verification")).toHaveText(
      "Send verification email",
    );
    await shot("register-email-en");
    await page.getByTestId("to-sign-in").click();
    await page.getByTestId("method-password").click();
    await expect(page.getByTestId("captcha-image")).toBeVisible();
    await shot("login-password-en");
  });
}

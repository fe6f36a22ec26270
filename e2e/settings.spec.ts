import { readFile, readdir } from "node:fs/promises";
import { join } from "node:path";
import type { Page } from "@playwright/test";
import { API_BASE, DATA_DIR_VARIABLE } from "./environment";
import {
  expect,
  readOutbox,
  registerUser,
  seedSession,
  solveCaptcha,
  test,
  uniqueEmail,
} from "./fixtures";

const SHOTS = "../test-results/screenshots";
const THEMES = [
  "liquid",
  "liquid-night",
  "classic",
  "ink",
  "mist",
  "cream",
  "night",
];

async function signInByPassword(page: Page, email: string, password: string) {
  await page.goto("/login");
  await page.getByTestId("method-password").click();
  await page.getByTestId("sign-in-email").fill(email);
  await page.getByTestId("sign-in-password").fill(password);
  const image = page.getByTestId("captcha-image").locator("img");
  await expect(image).toHaveAttribute("src", /^data:image\/svg\+xml/);
  const source = (await image.getAttribute("src"))!;
  await page
    .getByTestId("captcha-answer")
    .fill(
      solveCaptcha(decodeURIComponent(source.slice(source.indexOf(",") + 1))),
    );
  await page.getByTestId("captcha-answer").press("Enter");
}

test("the record page's day follows the time zone chosen in settings", async ({
  signedInPage: page,
}) => {
  // 20:00 UTC is already the next day in Shanghai, still the same day in New York.
  await page.clock.setFixedTime(new Date("2026-03-10T20:00:00Z"));
  await page.goto("/app");
  await expect(page.getByTestId("record-date")).toHaveValue("2026-03-11");

  await page.goto("/settings");
  await page.getByTestId("timezone-select").selectOption("America/New_York");
  await expect(
    page
      .getByTestId("toast-success")
      .filter({ hasText: "时区已更新为：美国 纽约 (UTC-5)" }),
  ).toBeVisible();
  await expect(page.getByTestId("choice-message")).toContainText(
    "建议刷新页面",
  );
  await page.getByTestId("choice-confirm").click();
  await expect(page.getByTestId("timezone-select")).toHaveValue(
    "America/New_York",
  );
  await expect(page.getByTestId("timezone-preview")).toContainText(
    "比北京时间晚 13 小时",
  );

  await page.goto("/app");
  await expect(page.getByTestId("record-date")).toHaveValue("2026-03-10");
});

test("a password is set after a code sign-in, changed, and the new one signs in", async ({
  page,
  browser,
  request,
}) => {
  const email = uniqueEmail("code");
  await request.post(`${API_BASE}/auth/send-login-code`, { data: { email } });
  const code = /\b(\d{6})\b/.exec(await readOutbox(email))![1];
  const signedIn = await (
    await request.post(`${API_BASE}/auth/login-with-code`, {
      data: { email, code },
    })
  ).json();
  expect(signedIn.data.needSetPassword).toBe(true);
  await seedSession(page, {
    ...signedIn.data,
    id: signedIn.data.user.id,
    email,
    nickname: "",
    password: "",
  });

  await page.goto("/settings?tab=security");
  await expect(page.getByTestId("password-state")).toHaveText("未设置密码");
  await page.getByTestId("password-open").click();
  const dialog = page.getByTestId("password-dialog");
  await expect(dialog).toContainText("设置密码");
  await dialog.getByTestId("password-new").fill("first-pass-1");
  await dialog.getByTestId("password-confirm").fill("first-pass-2");
  await dialog.getByTestId("password-submit").click();
  await expect(dialog.getByTestId("password-dialog-error")).toHaveText(
    "两次输入的新密码不一致",
  );
  await dialog.getByTestId("password-confirm").fill("first-pass-1");
  await dialog.getByTestId("password-submit").click();
  await expect(dialog.getByTestId("password-dialog-done")).toHaveText(
    "密码设置成功！",
  );
  await expect(page.getByTestId("password-state")).toHaveText("已设置密码");
  await expect(dialog).toBeHidden({ timeout: 5_000 });

  await page.getByTestId("password-open").click();
  await expect(dialog).toContainText("修改密码");
  await dialog.getByTestId("password-current").fill("not-my-password");
  await dialog.getByTestId("password-new").fill("second-pass-2");
  await dialog.getByTestId("password-confirm").fill("second-pass-2");
  await dialog.getByTestId("password-submit").click();
  await expect(dialog.getByTestId("password-dialog-error")).toHaveText(
    "当前密码错误",
  );
  await dialog.getByTestId("password-current").fill("first-pass-1");
  await dialog.getByTestId("password-submit").click();
  await expect(dialog.getByTestId("password-dialog-done")).toHaveText(
    "密码修改成功！",
  );

  const fresh = await browser.newPage();
  await seedSession(fresh, null);
  await signInByPassword(fresh, email, "second-pass-2");
  await expect(
    fresh.getByTestId("toast-success").filter({ hasText: "登录成功！" }),
  ).toBeVisible();
  await expect(fresh).toHaveURL(/\/app$/, { timeout: 15_000 });
  await fresh.close();
});

test("every theme switches at once from the top bar, and three of them are pictured", async ({
  signedInPage: page,
}) => {
  await page.goto("/app");
  await expect(page.getByTestId("record-page")).toBeVisible();
  for (const theme of THEMES) {
    await page.getByTestId("quick-theme-button").click();
    await page.getByTestId(`quick-theme-${theme}`).click();
    await expect(page.locator("html")).toHaveAttribute("data-theme", theme);
    expect(await page.locator("html").getAttribute("data-bs-theme")).toBe(
      theme === "night" || theme === "liquid-night" ? "dark" : null,
    );
    if (theme === "liquid") {
      await page.getByTestId("quick-palette-rose").click();
      await expect(page.locator("html")).toHaveAttribute(
        "data-liquid-palette",
        "rose",
      );
    }
    await page.keyboard.press("Escape");
    await expect(page.getByTestId("quick-theme-panel")).toBeHidden();
    await expect(page.getByTestId("quick-theme-button")).toBeFocused();
    if (theme === "liquid" || theme === "ink" || theme === "night") {
      await page.screenshot({
        path: `${SHOTS}/record-page-theme-${theme}.png`,
      });
    }
  }
  await page.reload();
  await expect(page.locator("html")).toHaveAttribute("data-theme", "night");

  await page.goto("/settings?section=personalization");
  await page.getByTestId("reduce-transparency").check();
  await expect(page.locator("html")).toHaveAttribute(
    "data-reduce-transparency",
    "",
  );
  await page.getByTestId("sidebar-style-paper").click();
  await expect(page.locator("html")).toHaveAttribute(
    "data-sidebar-style",
    "paper",
  );
  await page.screenshot({
    path: `${SHOTS}/settings-night.png`,
    fullPage: true,
  });
  await page.getByTestId("settings-theme-liquid").click();
  await page.screenshot({
    path: `${SHOTS}/settings-liquid.png`,
    fullPage: true,
  });
});

test("a new account picks two scenes in its first week and gets their tags in one step", async ({
  page,
  request,
}) => {
  const user = await registerUser(request, "场景", { keepSceneOffer: true });
  await seedSession(page, user);
  await page.goto("/app");
  const dialog = page.getByTestId("scene-dialog");
  await expect(dialog).toContainText("你想怎样记录时间？");
  for (const scene of ["work", "life", "study"])
    await dialog.getByTestId(`scene-${scene}`).click();
  await expect(dialog).toContainText("最多选择两个场景，可先取消一个。");
  await expect(dialog.getByTestId("scene-study")).toHaveAttribute(
    "aria-pressed",
    "false",
  );
  await dialog.getByTestId("scene-next").click();
  await expect(dialog.getByTestId("scene-confirm")).toHaveText(
    "确认并添加 8 个标签",
  );
  await page.screenshot({ path: `${SHOTS}/scene-dialog-tags.png` });
  await dialog.getByTestId("scene-confirm").click();
  await expect(dialog).toBeHidden();

  const me = await (
    await request.get(`${API_BASE}/auth/me`, {
      headers: { Authorization: `Bearer ${user.token}` },
    })
  ).json();
  expect(me.data.user.settings.customTags).toEqual([
    "工作",
    "项目",
    "会议",
    "沟通",
    "学习",
    "运动",
    "娱乐",
    "休息",
  ]);
  expect(me.data.user.settings.sceneProfile.current.scenes).toEqual([
    "work",
    "life",
  ]);

  await page.reload();
  await expect(page.getByTestId("record-page")).toBeVisible();
  await page.goto("/settings");
  await page.getByTestId("scene-open").click();
  await expect(dialog.getByTestId("scene-work")).toHaveAttribute(
    "aria-pressed",
    "true",
  );
  await dialog.getByTestId("scene-next").click();
  await expect(dialog.getByTestId("scene-tag-工作")).toBeDisabled();
  await expect(dialog.getByTestId("scene-confirm")).toHaveText("确认选择");
});

test("a personal token reads, writes only once allowed, and stops when revoked", async ({
  signedInPage: page,
  signedInUser,
  request,
}) => {
  await page.goto("/settings?tab=api");
  const panel = page.getByTestId("api-token-panel");
  await expect(panel.getByTestId("api-token-none")).toBeVisible();
  await panel.getByTestId("api-token-generate").click();
  const secret = (await page
    .getByTestId("api-token-secret")
    .textContent())!.trim();
  expect(secret).toMatch(/^qz_[0-9a-f]{64}$/);
  await page.getByTestId("api-token-secret-close").click();
  await expect(panel.getByTestId("api-token-permission")).toHaveText("只读");

  const asTool = { Authorization: `Bearer ${secret}` };
  const record = {
    startTime: "2026-02-01T01:00:00.000Z",
    endTime: "2026-02-01T02:00:00.000Z",
    content: "外部工具写入",
    tags: [],
  };
  const listed = await request.get(`${API_BASE}/records?limit=5`, {
    headers: asTool,
  });
  expect(listed.status()).toBe(200);
  expect(
    (
      await request.post(`${API_BASE}/records`, {
        headers: asTool,
        data: record,
      })
    ).status(),
  ).toBe(403);

  await panel.getByTestId("api-token-choose-write").check();
  await panel.getByTestId("api-token-save").click();
  await expect(panel.getByTestId("api-token-notice")).toHaveText(
    "权限已保存并生效。",
  );
  await expect(panel.getByTestId("api-token-permission")).toHaveText(
    "读取与写入",
  );
  expect(
    (
      await request.post(`${API_BASE}/records`, {
        headers: asTool,
        data: record,
      })
    ).status(),
  ).toBe(201);

  await panel.getByTestId("api-token-test-input").fill(`  ${secret}  `);
  await panel.getByRole("button", { name: "测试此令牌" }).click();
  await expect(panel.getByTestId("api-token-connection")).toContainText(
    "此令牌验证通过 · 读取与写入",
  );

  await panel.getByTestId("api-token-revoke").click();
  await page.getByTestId("api-token-revoke-confirm").click();
  await expect(panel.getByTestId("api-token-notice")).toHaveText(
    "API Token 已撤销",
  );
  for (const call of [
    request.get(`${API_BASE}/records?limit=5`, { headers: asTool }),
    request.post(`${API_BASE}/records`, { headers: asTool, data: record }),
    request.get(`${API_BASE}/tokens/test`, { headers: asTool }),
  ]) {
    expect((await call).status()).toBe(401);
  }

  const status = await request.get(`${API_BASE}/tokens`, {
    headers: { Authorization: `Bearer ${signedInUser.token}` },
  });
  expect(await status.text()).not.toContain(secret);
  expect(await page.content()).not.toContain(secret);
  const dataDir = process.env[DATA_DIR_VARIABLE]!;
  for (const name of await readdir(dataDir)) {
    if (name.endsWith(".log"))
      expect(await readFile(join(dataDir, name), "utf8")).not.toContain(secret);
  }
});

test("the settings index marks the group chosen in it, also the last one that never reaches the top", async ({
  signedInPage: page,
}) => {
  await page.setViewportSize({ width: 1280, height: 900 });
  await page.goto("/settings");
  for (const group of ["about", "connect", "about", "account"]) {
    await page.getByTestId(`settings-index-${group}`).click();
    await expect(page.getByTestId(`settings-index-${group}`)).toHaveAttribute(
      "aria-current",
      "true",
    );
    // Once the page has come to rest the mark is still there.
    let last = -1;
    await expect
      .poll(async () => {
        const y = await page.evaluate(() => window.scrollY);
        const resting = y === last;
        last = y;
        return resting;
      })
      .toBe(true);
    await expect(page.getByTestId(`settings-index-${group}`)).toHaveAttribute(
      "aria-current",
      "true",
    );
  }
});

test("the summary style preview is written in the chosen style", async ({
  signedInPage: page,
}) => {
  await page.goto("/settings?section=ai");
  await page.getByRole("button", { name: "预览效果" }).click();
  await expect(page.getByText("用当前偏好生成的样例")).toBeVisible();
  await expect(page.locator(".ai-preview__text")).toContainText(
    "今天共记录 3 段时间",
  );
});

test("the nightly diary draft is switched on with its time in the assistant settings and kept after a reload", async ({
  signedInPage: page,
}) => {
  await page.goto("/settings?section=ai");
  const panel = page.getByTestId("imprint-settings");
  await expect(panel.getByTestId("imprint-nightly-enabled")).not.toBeChecked();
  await expect(panel.getByTestId("imprint-nightly-time")).toBeDisabled();
  await panel.getByTestId("imprint-nightly-enabled").check();
  await expect(panel.getByTestId("imprint-nightly-time")).toBeEnabled();
  await panel.getByTestId("imprint-nightly-time").fill("22:45");
  await panel.getByTestId("imprint-nightly-time").blur();
  await expect(panel.getByTestId("imprint-nightly-time")).toBeEnabled();

  await page.reload();
  await expect(panel.getByTestId("imprint-nightly-enabled")).toBeChecked();
  await expect(panel.getByTestId("imprint-nightly-time")).toHaveValue("22:45");
  await panel.scrollIntoViewIfNeeded();
  await panel.screenshot({ path: `${SHOTS}/settings-nightly-light.png` });

  await panel.getByTestId("imprint-vocabulary-open").click();
  await expect(page.getByTestId("voice-vocabulary")).toBeVisible();
  await page.keyboard.press("Escape");
  await expect(page.getByTestId("voice-vocabulary")).toBeHidden();
  await expect(panel.getByTestId("imprint-vocabulary-open")).toBeFocused();

  await page.getByTestId("quick-theme-button").click();
  await page.getByTestId("quick-theme-night").click();
  await page.keyboard.press("Escape");
  await panel.screenshot({ path: `${SHOTS}/settings-nightly-dark.png` });
});

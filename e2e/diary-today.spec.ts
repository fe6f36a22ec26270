import { mkdtempSync, writeFileSync, truncateSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { APIRequestContext, Page } from "@playwright/test";
import { API_BASE, SERVICE_ORIGIN } from "./environment";
import { contrastOf } from "./contrast";
import { expect, test, type TestUser } from "./fixtures";
import { addDays } from "./pageClock";

// The today tab of the diary against the real service: moments with images, their edits, the
// diary draft applied and restored, repeated saves, back-filling, memory echoes, dictation and
// the image rules.
const SHOTS = "../test-results/screenshots";

// "Today" of the page is 6 May 2026 (a Wednesday) in Asia/Shanghai; the clock runs on from there.
const NOW = new Date("2026-05-06T10:00:00+08:00");
const TODAY = "2026-05-06";

test.describe.configure({ timeout: 120_000 });

// A 1×1 PNG.
const PNG = Buffer.from(
  "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==",
  "base64",
);
const png = (name: string) => ({ name, mimeType: "image/png", buffer: PNG });

async function call(
  api: APIRequestContext,
  user: TestUser,
  method: string,
  path: string,
  data?: unknown,
) {
  const response = await api.fetch(`${API_BASE}${path}`, {
    method,
    data,
    headers: { Authorization: `Bearer ${user.token}` },
  });
  expect(response.ok(), `${method} ${path}: ${await response.text()}`).toBe(
    true,
  );
  return (await response.json()).data;
}

async function open(page: Page, path: string, theme = "liquid") {
  await page.clock.install({ time: NOW });
  await page.addInitScript(
    ([key]) => {
      localStorage.setItem("corvalesse-theme-intro-20261015", "done");
      localStorage.setItem("corvalesse-theme", key);
    },
    [theme] as const,
  );
  await page.goto(path);
  await expect(page.getByTestId("today-imprint-panel")).toBeVisible();
  await expect(page.locator("#imprint-composer")).toBeEnabled();
}

async function capture(page: Page, text: string) {
  await page.locator("#imprint-composer").fill(text);
  await page.getByTestId("imprint-save").click();
  await expect(page.getByText("已记下，随时可以再写一条。")).toBeVisible();
}

test("moments with images are captured, edited and deleted, the composed diary is applied and the earlier one restored, and a reload keeps it all", async ({
  signedInPage: page,
  signedInUser: user,
  request,
}) => {
  await call(request, user, "PUT", `/daily-reviews/${TODAY}`, {
    content: "<p>早上写的旧日记</p>",
  });
  await open(page, `/diary?tab=today&date=${TODAY}`);
  const rows = page.getByTestId("imprint-capture");

  await page.locator("#imprint-composer").fill("楼下的桂花开了");
  await page
    .getByTestId("imprint-image-input")
    .first()
    .setInputFiles([png("a.png"), png("b.png")]);
  await expect(page.locator(".composer .count")).toHaveText("2 / 10");
  await page.getByTestId("imprint-save").click();
  await expect(rows).toHaveCount(1);
  await expect(rows.first().locator("img")).toHaveCount(2);
  await capture(page, "午饭吃了面");
  await capture(page, "下午开会");
  await expect(rows).toHaveCount(3);

  const lunch = rows.filter({ hasText: "午饭吃了面" });
  await lunch.getByRole("button", { name: "编辑" }).click();
  const field = page.locator("textarea[id^=imprint-edit-]");
  await expect(field).toBeFocused();
  await field.fill("午饭吃了牛肉面");
  await page.getByRole("button", { name: "保存修改" }).click();
  await expect(rows.filter({ hasText: "午饭吃了牛肉面" })).toBeVisible();
  await expect(
    page.getByText("片段已修改，原记录时间和语音原文已保留。"),
  ).toBeVisible();

  await rows
    .filter({ hasText: "下午开会" })
    .getByRole("button", { name: "删除" })
    .click();
  await expect(page.getByText("确定删除这条片段吗？")).toBeVisible();
  await page.getByRole("button", { name: "确认删除" }).click();
  await expect(rows).toHaveCount(2);
  await expect(page.locator("#imprint-composer")).toBeFocused();

  await page.getByTestId("imprint-compose").click();
  const draft = page.getByTestId("imprint-draft");
  await expect(draft).toContainText("午饭吃了牛肉面");
  await expect(draft.locator("img")).toHaveCount(2);
  await page.getByRole("button", { name: "采用这篇日记" }).click();
  await expect(
    page.getByText("日记已保存，所有随手记仍然保留。"),
  ).toBeVisible();
  await expect(draft).toHaveCount(0);

  const stored = await call(request, user, "GET", `/daily-reviews/${TODAY}`);
  expect(stored.content).toContain("午饭吃了牛肉面");
  expect(stored.content).not.toContain("早上写的旧日记");
  // The review editor below the panel now holds the applied diary.
  await expect(page.locator(".review-content")).toContainText("午饭吃了牛肉面");

  await page.screenshot({
    path: `${SHOTS}/diary-today-light.png`,
    fullPage: true,
  });

  await page.reload();
  await expect(rows).toHaveCount(2);
  await expect(rows.first()).toContainText("楼下的桂花开了");
  await page.getByTestId("imprint-previous-diary").locator("summary").click();
  await expect(page.getByTestId("imprint-previous-diary")).toContainText(
    "早上写的旧日记",
  );
  await page.getByRole("button", { name: "恢复整理前的日记" }).click();
  await expect(
    page.getByText("已恢复整理前的日记，随手记仍保留。"),
  ).toBeVisible();
  const restored = await call(request, user, "GET", `/daily-reviews/${TODAY}`);
  expect(restored.content).toContain("早上写的旧日记");
  await page.reload();
  await expect(rows).toHaveCount(2);
  await page.getByTestId("imprint-saved-diary").locator("summary").click();
  await expect(page.getByTestId("imprint-saved-diary")).toContainText(
    "早上写的旧日记",
  );
});

for (const theme of ["liquid", "dark"]) {
  test(`the panel's texts are readable in the ${theme} theme`, async ({
    signedInPage: page,
    signedInUser: user,
    request,
  }) => {
    await call(request, user, "POST", `/daily-reviews/${TODAY}/captures`, {
      text: "夜里下了一场雨",
    });
    await call(request, user, "POST", "/todos", {
      title: "给妈妈打电话",
      taskDate: TODAY,
    });
    await open(page, `/diary?tab=today&date=${TODAY}`, theme);
    await expect(page.getByTestId("imprint-capture")).toHaveCount(1);
    await expect(page.getByTestId("today-todo-card")).toContainText(
      "给妈妈打电话",
    );
    const panel = page.getByTestId("today-imprint-panel");
    for (const text of [
      panel.locator(".composer-label"),
      panel.locator(".composer .hint").first(),
      panel.locator(".timeline .time").first(),
      panel.locator(".timeline .text").first(),
      panel.getByTestId("imprint-save"),
      panel.getByTestId("imprint-compose"),
      panel.locator(".week button").first(),
      panel.locator("[data-testid=today-week-card] .hint"),
    ]) {
      expect(await contrastOf(text)).toBeGreaterThanOrEqual(4.5);
    }
    if (theme === "dark")
      await page.screenshot({
        path: `${SHOTS}/diary-today-dark.png`,
        fullPage: true,
      });
  });
}

test("words typed in the review just before a draft is applied are stored first and can be restored; when they cannot be stored the user is asked before they are dropped", async ({
  signedInPage: page,
  signedInUser: user,
  request,
}) => {
  await call(request, user, "PUT", `/daily-reviews/${TODAY}`, {
    content: "<p>早上写的旧日记</p>",
  });
  await open(page, `/diary?tab=today&date=${TODAY}`);
  await capture(page, "午后去河边散步");
  const draft = page.getByTestId("imprint-draft");
  const reviewPage = page.locator(".diary-editor-page");
  const editor = reviewPage.locator(".editing-area .ProseMirror");
  const dialogs: string[] = [];
  page.on("dialog", (dialog) => {
    dialogs.push(dialog.message());
    // The first question is answered "keep my text", the second "go on".
    void (dialogs.length === 1 ? dialog.dismiss() : dialog.accept());
  });
  const compose = async () => {
    await page.getByTestId("imprint-compose").click();
    await expect(draft).toContainText("午后去河边散步");
  };
  const typeInReview = async (words: string) => {
    await reviewPage.getByRole("button", { name: "编辑", exact: true }).click();
    await editor.click();
    await editor.press("Control+End");
    await editor.pressSequentially(words);
  };
  await compose();
  // The page's clock stands still, so the editor's own autosave pause never stores the words.
  await page.clock.pauseAt(new Date(NOW.getTime() + 60 * 60_000));
  await typeInReview("，傍晚又添一句");
  await page.getByRole("button", { name: "采用这篇日记" }).click();
  await expect(
    page.getByText("日记已保存，所有随手记仍然保留。"),
  ).toBeVisible();
  expect(dialogs).toEqual([]);
  const applied = await call(
    request,
    user,
    "GET",
    `/daily-reviews/${TODAY}/captures`,
  );
  expect(applied.diaryHtml).toContain("午后去河边散步");
  // The diary the draft replaced is the one with the typed words, ready to be restored.
  expect(applied.previousDiary.html).toContain("早上写的旧日记，傍晚又添一句");
  await expect(reviewPage.getByTestId("review-reading")).toContainText(
    "午后去河边散步",
  );

  // The review cannot be stored now: the user is asked, and keeping the words keeps everything.
  await compose();
  await page.route(`**/api/daily-reviews/${TODAY}`, (route) =>
    route.request().method() === "PUT"
      ? route.fulfill({
          status: 500,
          json: { success: false, message: "磁盘已满" },
        })
      : route.continue(),
  );
  await typeInReview("存不下的一句");
  await page.getByRole("button", { name: "采用这篇日记" }).click();
  await expect.poll(() => dialogs.length).toBe(1);
  expect(dialogs[0]).toBe(
    "复盘还没有保存（保存失败），继续会用新的日记替换编辑器里的文字，确定继续吗？",
  );
  await expect(editor).toContainText("存不下的一句");
  await expect(draft).toBeVisible();
  await expect(
    page.getByRole("button", { name: "采用这篇日记" }),
  ).toBeEnabled();
  const kept = await call(
    request,
    user,
    "GET",
    `/daily-reviews/${TODAY}/captures`,
  );
  expect(kept.draft).not.toBeNull();
  // Asked again, the user gives the words up and the draft goes in.
  await page.getByRole("button", { name: "采用这篇日记" }).click();
  await expect.poll(() => dialogs.length).toBe(2);
  await expect(draft).toHaveCount(0);
  await expect(editor).toHaveCount(0);

  // Restoring goes the same way: the words typed just before are stored, then kept to go back to.
  await page.unroute(`**/api/daily-reviews/${TODAY}`);
  await typeInReview("，恢复前补的一句");
  await page.getByTestId("imprint-previous-diary").locator("summary").click();
  await page.getByRole("button", { name: "恢复整理前的日记" }).click();
  await expect(
    page.getByText("已恢复整理前的日记，随手记仍保留。"),
  ).toBeVisible();
  expect(dialogs).toHaveLength(2);
  const restored = await call(
    request,
    user,
    "GET",
    `/daily-reviews/${TODAY}/captures`,
  );
  expect(restored.previousDiary.html).toContain(
    "午后去河边散步，恢复前补的一句",
  );
});

test("a save whose reply is lost sends the same capture id again and stores one moment; an edit that meets a newer revision keeps the text", async ({
  signedInPage: page,
  signedInUser: user,
  request,
}) => {
  await open(page, `/diary?tab=today&date=${TODAY}`);
  const sentIds: string[] = [];
  let lose = true;
  await page.route(`**/api/daily-reviews/${TODAY}/captures`, async (route) => {
    if (route.request().method() !== "POST") return route.continue();
    sentIds.push(route.request().postDataJSON().id);
    if (lose) {
      lose = false;
      // The service stores the moment, but its reply never reaches the page.
      await route.fetch();
      return route.abort("connectionreset");
    }
    return route.continue();
  });
  await page.locator("#imprint-composer").fill("只存一次的片段");
  await page.getByTestId("imprint-save").click();
  await expect(page.locator(".composer .stream-error")).toBeVisible();
  await expect(page.locator("#imprint-composer")).toHaveValue("只存一次的片段");
  await page.getByTestId("imprint-save").click();
  await expect(page.getByText("已记下，随时可以再写一条。")).toBeVisible();
  expect(sentIds).toHaveLength(2);
  expect(sentIds[1]).toBe(sentIds[0]);
  const stream = await call(
    request,
    user,
    "GET",
    `/daily-reviews/${TODAY}/captures`,
  );
  expect(stream.entries).toHaveLength(1);
  await page.unroute(`**/api/daily-reviews/${TODAY}/captures`);

  // Another window changes the moment while this one edits it.
  await page.getByRole("button", { name: "编辑" }).click();
  await page.locator("textarea[id^=imprint-edit-]").fill("我在这里改的字");
  await call(
    request,
    user,
    "PATCH",
    `/daily-reviews/${TODAY}/captures/${stream.entries[0].id}`,
    {
      text: "别处改过了",
      expectedVersion: 0,
    },
  );
  await page.getByRole("button", { name: "保存修改" }).click();
  await expect(
    page.getByText(
      "片段已在其他地方更新，你的修改仍保留。重新载入会放弃本次修改。",
    ),
  ).toBeVisible();
  await expect(page.locator("textarea[id^=imprint-edit-]")).toHaveValue(
    "我在这里改的字",
  );
  await expect(page.getByRole("button", { name: "保存修改" })).toBeDisabled();
});

test("a past day is back-filled, a future day cannot be chosen, and an entry of the same day a year earlier echoes", async ({
  signedInPage: page,
  signedInUser: user,
  request,
}) => {
  const past = addDays(TODAY, -2);
  await call(request, user, "PUT", "/daily-reviews/2025-05-04", {
    content: "<p>去年今天在海边散步，风很大。</p>",
  });
  await open(page, `/diary?tab=today&date=${TODAY}`);
  await expect(page.getByTestId("imprint-date")).toHaveAttribute("max", TODAY);
  const week = page.getByTestId("today-week-card");
  await expect(
    week.locator(`[data-date="${addDays(TODAY, 1)}"]`),
  ).toBeDisabled();

  await week.locator(`[data-date="${past}"]`).click();
  await expect(page).toHaveURL(new RegExp(`date=${past}`));
  await expect(page.getByText("补写这一天").first()).toBeVisible();
  await expect(page.getByRole("button", { name: "回到今天" })).toBeVisible();
  const echoes = page.getByTestId("memory-echoes");
  await expect(echoes).toContainText("1 年前的今天");
  await expect(echoes).toContainText("去年今天在海边散步");

  await capture(page, "补记：那天去看了展览");
  const stream = await call(
    request,
    user,
    "GET",
    `/daily-reviews/${past}/captures`,
  );
  expect(stream.entries.map((e: { text: string }) => e.text)).toEqual([
    "补记：那天去看了展览",
  ]);
  await expect(week.locator(`[data-date="${past}"]`)).toHaveClass(/written/);

  // A future date typed into the field is not taken.
  await page.getByTestId("imprint-date").fill(addDays(TODAY, 3));
  await page.getByTestId("imprint-date").dispatchEvent("change");
  await expect(page).toHaveURL(new RegExp(`date=${past}`));

  await echoes.getByRole("button", { name: "读一读" }).click();
  await expect(page).toHaveURL(/date=2025-05-04/);
});

test("dictation through a scripted recogniser is tidied up by the service and saved as a voice moment", async ({
  signedInPage: page,
  signedInUser: user,
  request,
}) => {
  await call(request, user, "POST", "/users/voice-vocabulary", {
    term: "栗舟",
    aliases: ["立舟"],
    note: "",
    revision: 0,
    accountId: String(user.id),
  });
  await page.addInitScript(() => {
    // A stand-in for the browser's recogniser: it hears one scripted phrase and ends when asked.
    class ScriptedRecognition {
      lang = "";
      continuous = false;
      interimResults = false;
      onstart: (() => void) | null = null;
      onresult: ((e: unknown) => void) | null = null;
      onerror: ((e: unknown) => void) | null = null;
      onend: (() => void) | null = null;
      start() {
        setTimeout(() => {
          this.onstart?.();
          const results = [
            Object.assign(
              [{ transcript: "今天用立舟记了时间 晚上和 Anna 散步" }],
              { isFinal: true },
            ),
          ];
          this.onresult?.({ resultIndex: 0, results });
        }, 0);
      }
      stop() {
        setTimeout(() => this.onend?.(), 0);
      }
      abort() {}
    }
    (window as unknown as Record<string, unknown>).SpeechRecognition =
      ScriptedRecognition;
  });
  await open(page, `/diary?tab=today&date=${TODAY}`);
  await page.getByTestId("imprint-voice").click();
  await expect(
    page.getByText("今天用立舟记了时间 晚上和 Anna 散步"),
  ).toBeVisible();
  await page.getByRole("button", { name: "结束并整理" }).click();
  await expect(page.locator("#imprint-composer")).toHaveValue(
    "今天用栗舟记了时间，晚上和 Anna 散步。",
  );
  await expect(page.getByText("本次语音已由 AI 整理")).toBeVisible();
  await expect(page.getByRole("button", { name: "+ Anna" })).toBeVisible();
  await page.getByTestId("imprint-save").click();
  await expect(page.getByText("已记下，随时可以再写一条。")).toBeVisible();
  const stream = await call(
    request,
    user,
    "GET",
    `/daily-reviews/${TODAY}/captures`,
  );
  expect(stream.entries[0]).toMatchObject({
    source: "voice",
    rawTranscript: "今天用立舟记了时间 晚上和 Anna 散步",
    text: "今天用栗舟记了时间，晚上和 Anna 散步。",
  });

  // A proposed word opens the vocabulary with it, and saving it takes it off the proposals.
  await page.getByRole("button", { name: "+ Anna" }).click();
  const dialog = page.getByTestId("voice-vocabulary");
  await expect(dialog.getByLabel("正确词语")).toHaveValue("Anna");
  await dialog.getByRole("button", { name: "记住这个词" }).click();
  await expect(
    dialog.getByText("已记住这个词，下次整理语音时会参考。"),
  ).toBeVisible();
  await expect(dialog).toContainText("2 / 200");
});

test("an eleventh image, a wrong type and an oversized file are refused, and a failed upload never becomes part of the moment", async ({
  signedInPage: page,
  signedInUser: user,
  request,
}) => {
  await open(page, `/diary?tab=today&date=${TODAY}`);
  const input = page.getByTestId("imprint-image-input").first();
  const count = page.locator(".composer .count");
  const error = page.locator(".composer .imprint-images .error");

  await input.setInputFiles(
    Array.from({ length: 8 }, (_, i) => png(`p${i}.png`)),
  );
  await expect(count).toHaveText("8 / 10");
  await expect(
    page.locator(".composer [data-testid=imprint-upload-item]"),
  ).toHaveCount(0);
  await input.setInputFiles([png("x.png"), png("y.png"), png("z.png")]);
  await expect(error).toHaveText("每条随手记最多添加 10 张图片。");
  await expect(count).toHaveText("8 / 10");

  await input.setInputFiles([
    { name: "note.txt", mimeType: "text/plain", buffer: Buffer.from("hi") },
  ]);
  await expect(error).toHaveText("支持 JPG、PNG、GIF 和 WebP 图片。");

  const big = join(mkdtempSync(join(tmpdir(), "imprint-")), "big.png");
  writeFileSync(big, PNG);
  truncateSync(big, 52_428_801);
  await input.setInputFiles(big);
  await expect(error).toHaveText("每张图片需小于或等于 50 MB，且不能为空。");
  await expect(count).toHaveText("8 / 10");

  // A photo as a phone takes it, past the 10 MB of other forms, is stored whole.
  const photo = join(mkdtempSync(join(tmpdir(), "imprint-")), "photo.png");
  writeFileSync(photo, PNG);
  truncateSync(photo, 20 * 1024 * 1024);
  await input.setInputFiles(photo);
  // The count includes the item while it uploads: the upload is done once no item is left.
  await expect(count).toHaveText("9 / 10");
  await expect(
    page.locator(".composer [data-testid=imprint-upload-item]"),
  ).toHaveCount(0, { timeout: 30_000 });
  await expect(count).toHaveText("9 / 10");
  await expect(error).toHaveCount(0);

  // An upload that fails stays as a failed item and keeps the moment from being saved.
  await page.route(
    (url) => url.pathname.endsWith("/api/upload/image"),
    (route) => route.fulfill({ status: 500, json: { success: false } }),
  );
  await input.setInputFiles([png("fails.png")]);
  await expect(error).toHaveText(
    "图片上传未完成，请重试或移除失败的图片后再保存。",
  );
  await page.locator("#imprint-composer").fill("有八张图");
  await expect(page.getByTestId("imprint-save")).toBeDisabled();
  await page
    .locator(".composer [data-testid=imprint-upload-item]")
    .getByRole("button", { name: "移除图片" })
    .click();
  await expect(error).toHaveCount(0);
  await page.getByTestId("imprint-save").click();
  await expect(page.getByText("已记下，随时可以再写一条。")).toBeVisible();
  const stream = await call(
    request,
    user,
    "GET",
    `/daily-reviews/${TODAY}/captures`,
  );
  expect(stream.entries[0].images).toHaveLength(9);
  const uploaded = await request.get(
    `${SERVICE_ORIGIN}${stream.entries[0].images[8]}`,
  );
  expect((await uploaded.body()).length).toBe(20 * 1024 * 1024);
});

test("the panel is used from the keyboard: the composer's controls in order, a moment's edit and the vocabulary dialog give focus back", async ({
  signedInPage: page,
  signedInUser: user,
  request,
}) => {
  await call(request, user, "POST", `/daily-reviews/${TODAY}/captures`, {
    text: "傍晚散步",
  });
  await open(page, `/diary?tab=today&date=${TODAY}`);
  const row = page.getByTestId("imprint-capture");
  await expect(row).toHaveCount(1);

  const composer = page.locator(".composer");
  await composer.locator("button.add").focus();
  await page.keyboard.press("Tab");
  await expect(page.getByTestId("imprint-voice")).toBeFocused();

  await row.getByRole("button", { name: "编辑" }).focus();
  await page.keyboard.press("Enter");
  await expect(page.locator("textarea[id^=imprint-edit-]")).toBeFocused();
  await row.getByRole("button", { name: "取消" }).focus();
  await page.keyboard.press("Enter");
  await expect(row.getByRole("button", { name: "编辑" })).toBeFocused();
  await page.keyboard.press("Enter");
  await page.keyboard.type("，风很凉");
  await row.getByRole("button", { name: "保存修改" }).focus();
  await page.keyboard.press("Enter");
  await expect(row).toContainText("傍晚散步，风很凉");
  await expect(row.getByRole("button", { name: "编辑" })).toBeFocused();

  await row.getByRole("button", { name: "删除" }).focus();
  await page.keyboard.press("Enter");
  const confirm = row.getByRole("button", { name: "确认删除" });
  await expect(confirm).toBeFocused();
  await expect(confirm).toHaveAccessibleDescription("确定删除这条片段吗？");
  await row.getByRole("button", { name: "取消" }).click();

  await call(request, user, "POST", "/users/voice-vocabulary", {
    term: "栗舟",
    aliases: [],
    note: "",
    revision: 0,
    accountId: String(user.id),
  });
  const vocabulary = composer.getByRole("button", { name: "词汇库" });
  await vocabulary.focus();
  await page.keyboard.press("Enter");
  const dialog = page.getByRole("dialog", { name: "词汇库" });
  await expect(dialog).toBeVisible();
  await expect(dialog.getByLabel("正确词语")).toBeFocused();
  const aliases = dialog.getByRole("textbox", {
    name: "常见误识别（选填）",
    exact: true,
  });
  await expect(aliases).toHaveAccessibleDescription(
    "多个写法用逗号分隔。只在语境吻合时纠正，不做全局替换。",
  );
  await expect(dialog.getByRole("button", { name: "编辑 栗舟" })).toBeVisible();
  await expect(dialog.getByRole("button", { name: "移除 栗舟" })).toBeVisible();
  await page.keyboard.press("Escape");
  await expect(dialog).toHaveCount(0);
  await expect(vocabulary).toBeFocused();
});

test("a moment whose edit is not saved asks before the day changes, and keeps the text when the person stays", async ({
  signedInPage: page,
}) => {
  const asked: string[] = [];
  page.on("dialog", (dialog) => {
    asked.push(dialog.message());
    void (asked.length === 1 ? dialog.dismiss() : dialog.accept());
  });
  await open(page, `/diary?tab=today&date=${TODAY}`);
  await capture(page, "早上跑了五公里");
  await page.getByRole("button", { name: "编辑" }).click();
  await page
    .locator("textarea[id^=imprint-edit-]")
    .fill("早上跑了六公里，比昨天多一点");

  const past = addDays(TODAY, -1);
  const week = page.getByTestId("today-week-card");
  await week.locator(`[data-date="${past}"]`).click();
  await expect.poll(() => asked.length).toBe(1);
  expect(asked[0]).toBe("这条片段的修改还没有保存，离开后会丢失，确定离开吗？");
  await expect(page).toHaveURL(new RegExp(`date=${TODAY}`));
  await expect(page.locator("textarea[id^=imprint-edit-]")).toHaveValue(
    "早上跑了六公里，比昨天多一点",
  );

  await week.locator(`[data-date="${past}"]`).click();
  await expect(page).toHaveURL(new RegExp(`date=${past}`));
  expect(asked).toHaveLength(2);
});

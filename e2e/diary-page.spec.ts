import type { APIRequestContext, Page } from "@playwright/test";
import { API_BASE } from "./environment";
import { expect, test, type TestUser } from "./fixtures";

// The diary page against the real service: the archive in list and gallery, reading and editing
// through the address, titles and the theme calendar, and the weekly journal.
const SHOTS = "../test-results/screenshots";

// "Today" of the page is 6 May 2026 (a Wednesday) in Asia/Shanghai; the clock runs on from there.
const NOW = new Date("2026-05-06T10:00:00+08:00");
const MONDAY = "2026-05-04";

test.describe.configure({ timeout: 90_000 });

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

/** Three written days in two months; 5 May carries a title of level 2 ("纪念"). */
async function writeDays(api: APIRequestContext, user: TestUser) {
  await call(api, user, "PUT", "/daily-reviews/2026-03-15", {
    content: "<p>春天去爬山，山顶的风很大。</p>",
  });
  await call(api, user, "PUT", "/daily-reviews/2026-05-03", {
    content: "<p>整理书架，读完一本小说。</p>",
  });
  await call(api, user, "PUT", "/daily-reviews/2026-05-05", {
    content: "<p>和家人一起包饺子。</p>",
  });
  await call(api, user, "PUT", "/day-themes/2026-05-05", {
    theme: "团圆",
    is_ai_generated: false,
    level: 2,
  });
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
}

test("the archive lists written days by month in list and gallery, filters and finds them, and reads one through the address", async ({
  signedInPage: page,
  signedInUser: user,
  request,
}) => {
  await writeDays(request, user);
  await open(page, "/diary?tab=archive");

  const list = page.getByTestId("archive-list");
  const rows = list.locator(".entry-row");
  await expect(rows).toHaveCount(3);
  await expect(rows.locator(".title-text")).toHaveText([
    "团圆",
    "整理书架，读完一本小",
    "春天去爬山，山顶的风",
  ]);
  await expect(page.getByTestId("diary-subtitle")).toHaveText(/共 3 篇复盘/);

  // The year rail: 2026 opens its months, March filters, pressing it again clears it.
  await page.getByRole("button", { name: /^2026/ }).click();
  await page.getByRole("button", { name: /^3月/ }).click();
  await expect(rows).toHaveCount(1);
  await expect(page.getByTestId("diary-subtitle")).toHaveText("1 / 3 篇");
  await page.getByRole("button", { name: "最近" }).click();
  await expect(rows).toHaveCount(3);

  await page.getByRole("searchbox", { name: "搜索印记…" }).fill("饺子");
  await expect(rows).toHaveCount(1);
  await expect(rows.first()).toContainText("团圆");
  await page.getByRole("searchbox", { name: "搜索印记…" }).fill("");

  // Month groups: a header before every month but the newest; a header folds its month.
  await page.getByRole("button", { name: "显示月份分组" }).click();
  const march = list.getByRole("button", { name: /3月 2026/ });
  await expect(march).toContainText("1 篇");
  await expect(list.getByRole("button", { name: /5月 2026/ })).toHaveCount(0);
  await march.click();
  await expect(rows).toHaveCount(2);
  await march.click();
  await expect(rows).toHaveCount(3);
  await page.getByRole("button", { name: "隐藏月份分组" }).click();

  // A row opens the day in the reader, through the address; the reader shows the seal.
  await rows.nth(1).click();
  await expect(page).toHaveURL(/imprint=read/);
  await expect(page).toHaveURL(/date=2026-05-03/);
  const reader = page.getByTestId("archive-reader");
  await expect(reader).toContainText("读完一本小说");
  await page.screenshot({ path: `${SHOTS}/diary-archive-list-light.png` });

  // The gallery: one chapter per month; a card opens the reader, which survives a reload and
  // is left with the browser's back button.
  await page.getByRole("button", { name: "画廊" }).click();
  const gallery = page.getByTestId("archive-gallery");
  await expect(gallery.locator(".chapter h3")).toHaveText([
    "2026年 5月",
    "2026年 3月",
  ]);
  await gallery.getByRole("button", { name: /3月15日/ }).click();
  await expect(page).toHaveURL(
    /imprint=read.*layout=gallery|layout=gallery.*imprint=read/,
  );
  const galleryReader = page.getByTestId("gallery-reader");
  await expect(galleryReader).toContainText("山顶的风很大");
  await expect(galleryReader).toContainText("3 / 3");
  await page.reload();
  await expect(galleryReader).toContainText("山顶的风很大");
  await page.screenshot({ path: `${SHOTS}/diary-gallery-reader-light.png` });
  await page.goBack();
  await expect(galleryReader).toBeHidden();
  await expect(gallery).toBeVisible();
  await page.screenshot({ path: `${SHOTS}/diary-archive-gallery-light.png` });

  // "补录" picks a past day and opens it in the today tab; today and later days are not offered.
  await page.getByRole("button", { name: "补录" }).click();
  const backfill = page.getByRole("region", { name: "补录" });
  await expect(
    backfill.getByRole("button", { name: "2026-05-06" }),
  ).toBeDisabled();
  await expect(
    backfill.getByRole("button", { name: "2026-05-05" }),
  ).toHaveClass(/written/);
  await backfill.getByRole("button", { name: "2026-05-02" }).click();
  await expect(page).toHaveURL(/tab=today/);
  await expect(page).toHaveURL(/date=2026-05-02/);
  await expect(page.getByRole("tab", { name: "今天" })).toHaveAttribute(
    "aria-selected",
    "true",
  );

  // An impossible day in the address is ignored: the archive shows without a reader.
  await page.goto(
    "/diary?tab=archive&imprint=read&layout=gallery&date=2026-02-30",
  );
  await expect(page.getByRole("tab", { name: "时光" })).toHaveAttribute(
    "aria-selected",
    "true",
  );
  await expect(gallery.locator(".chapter h3")).toHaveText([
    "2026年 5月",
    "2026年 3月",
  ]);
  await expect(galleryReader).toBeHidden();

  // A page opened from the diary for one day shows the way back to that day's imprint.
  await page.goto("/app?date=2026-05-05&imprintFrom=2026-05-05&view=list");
  await page
    .getByRole("navigation", { name: "印记返回导航" })
    .getByRole("button", { name: /返回印记/ })
    .click();
  await expect(page).toHaveURL(/\/diary\?/);
  await expect(page).toHaveURL(/tab=today/);
  await expect(page).toHaveURL(/date=2026-05-05/);
});

test("an untitled day gets its title after its first save; levels show as seals in the calendar and the day view moves and shows its records", async ({
  signedInPage: page,
  signedInUser: user,
  request,
}) => {
  await writeDays(request, user);
  await call(request, user, "POST", "/records/batch", [
    {
      startTime: "2026-05-05T09:00:00+08:00",
      endTime: "2026-05-05T10:30:00+08:00",
      content: "包饺子 #家务",
    },
  ]);
  await open(
    page,
    "/diary?tab=archive&imprint=read&layout=list&date=2026-05-03",
  );
  await expect(page.getByTestId("archive-reader")).toContainText("整理书架");

  await page
    .getByTestId("archive-reader")
    .getByRole("button", { name: "编辑", exact: true })
    .click();
  await expect(page).toHaveURL(/imprint=edit/);
  // The editing surface is part of the address: a reload opens it again.
  await page.reload();
  const editor = page.getByTestId("archive-editor").locator(".ProseMirror");
  await expect(editor).toBeFocused();
  await expect(editor).toContainText("整理书架");
  await editor.press("End");
  await editor.pressSequentially("晚上散步。");
  await page.getByRole("button", { name: "保存并返回" }).click();
  await expect(page.getByText("复盘笔记保存成功")).toBeVisible();
  await expect(page).toHaveURL(/imprint=read/);
  await expect(page.getByText("AI 已为这篇印记生成标题")).toBeVisible();
  await expect
    .poll(
      async () =>
        (await call(request, user, "GET", "/day-themes/2026-05-03")).theme,
    )
    .toBe("整理书架");
  await expect(
    page.getByTestId("archive-reader").locator(".entry-title"),
  ).toHaveText(/整理书架/);

  // The theme calendar: the level-2 day carries its seal by month and by year.
  await page.goBack();
  await page.getByRole("button", { name: "复盘视图" }).click();
  const month = page.getByTestId("calendar-month");
  const fifth = month.getByRole("button", { name: /^2026-05-05/ });
  await expect(fifth.locator(".seal")).toHaveText("纪念");
  await expect(fifth.locator(".title")).toHaveText("团圆");
  await page.screenshot({ path: `${SHOTS}/diary-calendar-month-light.png` });
  await page.getByRole("button", { name: "年度", exact: true }).click();
  const year = page.getByTestId("calendar-year");
  await expect(
    year.getByRole("button", { name: /^2026-05-05/ }).locator(".seal"),
  ).toHaveText("纪念");

  // The day view opens from the calendar, can be dragged by its header and shows the records.
  await year.getByRole("button", { name: /^2026-05-05/ }).click();
  const day = page.getByTestId("day-view");
  await expect(day).toContainText("和家人一起包饺子");
  const header = page.getByTestId("day-view-header");
  const before = (await header.boundingBox())!;
  await page.mouse.move(before.x + 20, before.y + 10);
  await page.mouse.down();
  await page.mouse.move(before.x + 220, before.y + 90, { steps: 5 });
  await page.mouse.up();
  await expect
    .poll(async () => Math.round((await header.boundingBox())!.x - before.x))
    .toBe(200);
  await day.getByRole("button", { name: "展开时间线" }).click();
  await expect(day.getByText("1 条 · 1.5h")).toBeVisible();
  await expect(day.locator(".day-records")).toContainText("09:00 – 10:30");
  await expect(day.locator(".day-records")).toContainText("包饺子");
  await page.screenshot({ path: `${SHOTS}/diary-day-view-light.png` });
});

test("a weekly journal typed and left a second later is stored, survives a reload, is published with its facts, unlocked and edited again", async ({
  signedInPage: page,
  signedInUser: user,
  request,
}) => {
  await call(request, user, "PUT", "/daily-reviews/2026-05-05", {
    content: "<p>和家人一起包饺子。</p>",
  });
  await call(request, user, "POST", "/records/batch", [
    {
      startTime: "2026-05-05T09:00:00+08:00",
      endTime: "2026-05-05T11:00:00+08:00",
      content: "读书",
    },
  ]);
  await open(page, "/diary?tab=weekly");
  await expect(
    page.getByRole("heading", { name: /本周\s*5 月 4 日 — 5 月 10 日/ }),
  ).toBeVisible();

  const reflection = page.getByRole("textbox", { name: "反思" });
  await reflection.fill("这一周学会了包饺子");
  await page.getByRole("textbox", { name: "承诺 1" }).fill("每天早睡");
  // A second later, before the autosave's pause has passed, the page is left.
  await page.clock.runFor(1000);
  await page.getByRole("tab", { name: "时光" }).click();
  await expect
    .poll(
      async () =>
        (await call(request, user, "GET", `/weekly-journals/${MONDAY}`))
          .content,
    )
    .toBe("这一周学会了包饺子");

  await page.goto("/diary?tab=weekly");
  await expect(reflection).toHaveValue("这一周学会了包饺子");
  await expect(page.getByRole("textbox", { name: "承诺 1" })).toHaveValue(
    "每天早睡",
  );
  await page.getByRole("button", { name: "80", exact: true }).click();
  await page.screenshot({ path: `${SHOTS}/diary-weekly-draft-light.png` });

  await page.getByRole("button", { name: "发布本周印记" }).click();
  await expect(page.getByText("本周印记已发布")).toBeVisible();
  const document = page.getByTestId("journal-document");
  await expect(document).toContainText("这一周学会了包饺子");
  await expect(document.getByRole("img", { name: "80" })).toBeVisible();
  await expect(document).toContainText("01 每天早睡");
  await expect(page.getByRole("region", { name: "本周事实" })).toContainText(
    "2.0 h",
  );
  await expect(page.getByRole("region", { name: "本周事实" })).toContainText(
    "1 / 7",
  );
  await expect(reflection).toBeHidden();
  await page.screenshot({ path: `${SHOTS}/diary-weekly-published-light.png` });

  await page.getByRole("button", { name: "解锁编辑" }).click();
  await expect(page.getByText("已解锁，可继续编辑")).toBeVisible();
  await reflection.fill("这一周学会了包饺子，也学会了等待");
  await page.getByRole("button", { name: "保存本周印记" }).click();
  await expect(page.getByText("周记草稿已保存")).toBeVisible();
  const stored = await call(request, user, "GET", `/weekly-journals/${MONDAY}`);
  expect(stored).toMatchObject({
    status: "draft",
    content: "这一周学会了包饺子，也学会了等待",
    score: 80,
  });
});

test("the diary page in the dark theme", async ({
  signedInPage: page,
  signedInUser: user,
  request,
}) => {
  await writeDays(request, user);
  await open(
    page,
    "/diary?tab=archive&imprint=read&layout=list&date=2026-05-05",
    "night",
  );
  await expect(page.getByTestId("archive-reader")).toContainText("包饺子");
  await page.screenshot({ path: `${SHOTS}/diary-archive-list-dark.png` });
  await page.getByRole("button", { name: "‹ 返回时光" }).click();
  await page.getByRole("button", { name: "复盘视图" }).click();
  await page
    .getByTestId("calendar-month")
    .getByRole("button", { name: /^2026-05-05/ })
    .click();
  await expect(page.getByTestId("day-view")).toContainText("包饺子");
  await page.screenshot({ path: `${SHOTS}/diary-day-view-dark.png` });
  await page.goto("/diary?tab=weekly");
  await expect(page.getByRole("textbox", { name: "反思" })).toBeVisible();
  await page.screenshot({ path: `${SHOTS}/diary-weekly-dark.png` });
});

test("hostile text in a review, a title and a weekly journal shows harmless in the archive, the calendar and the journal", async ({
  signedInPage: page,
  signedInUser: user,
  request,
}) => {
  const hostile =
    '<p>正文 https://example.org/<img src=x onerror="window.__pwned = 1"></p>' +
    '<p onclick="window.__pwned = 2">点我</p><a href="javascript:window.__pwned = 3">链接</a>';
  await call(request, user, "PUT", "/daily-reviews/2026-05-05", {
    content: hostile,
  });
  await call(request, user, "PUT", "/day-themes/2026-05-05", {
    theme: '<img src=x onerror="window.__pwned = 4">',
    is_ai_generated: false,
    level: 1,
  });
  await call(request, user, "PUT", `/weekly-journals/${MONDAY}`, {
    content: "<script>window.__pwned = 5</script>周记",
    theme: '<b onmouseover="window.__pwned = 6">主题</b>',
  });
  page.on("dialog", (dialog) => void dialog.dismiss());
  await open(
    page,
    "/diary?tab=archive&imprint=read&layout=list&date=2026-05-05",
  );
  const reader = page.getByTestId("archive-reader");
  await expect(reader).toContainText("正文");
  await expect(reader.locator(".entry-title")).toContainText("<img src=x");
  await reader.getByText("点我").click();
  await expect(
    reader.getByRole("link", { name: "🔗 example.org" }),
  ).toBeVisible();

  // Opened straight from its address, the reader leads back to the archive.
  await page.getByRole("button", { name: "‹ 返回时光" }).click();
  await expect(page).toHaveURL(/\/diary\?tab=archive$/);
  await page.getByRole("button", { name: "复盘视图" }).click();
  await page
    .getByTestId("calendar-month")
    .getByRole("button", { name: /^2026-05-05/ })
    .click();
  await expect(page.getByTestId("day-view")).toContainText("正文");

  await page.goto("/diary?tab=weekly");
  await expect(page.getByRole("textbox", { name: "反思" })).toHaveValue(
    "<script>window.__pwned = 5</script>周记",
  );
  await page.getByRole("textbox", { name: "本周主题" }).hover();
  expect(
    await page.evaluate(() => (window as { __pwned?: number }).__pwned),
  ).toBeUndefined();
  await expect(page.locator('.diary-view img[src="x"]')).toHaveCount(0);
});

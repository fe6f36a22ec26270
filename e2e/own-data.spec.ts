import { API_BASE, SERVICE_ORIGIN } from "./environment";
import { pageDay } from "./pageClock";
import { expect, registerUser, seedSession, test } from "./fixtures";

const SHOTS = "../test-results/screenshots";

test("the settings list this computer's backups and ask before putting one back", async ({
  signedInPage: page,
}) => {
  await page.goto("/settings?section=about");
  const panel = page.getByTestId("settings-backups");
  await expect(panel).toBeVisible();
  // The service keeps a copy of the day from its first minutes on.
  const daily = panel
    .getByTestId("backup-copy")
    .filter({ hasText: "每日备份" });
  await expect(daily).toHaveCount(1);
  await panel.scrollIntoViewIfNeeded();
  await page.screenshot({ path: `${SHOTS}/settings-backups-light.png` });

  await daily.getByTestId("backup-restore").click();
  await expect(page.getByTestId("choice-message")).toContainText(
    "这台电脑上所有账户的数据都会回到那时",
  );
  // The harmless answer has the focus: Enter keeps the data as it is.
  await page.keyboard.press("Enter");
  await expect(page.getByTestId("choice-message")).toBeHidden();
  await expect(daily.getByTestId("backup-restore")).toBeEnabled();
});

test("a calendar address is shown once, serves the planned todos, and stops when turned off", async ({
  signedInPage: page,
  signedInUser: user,
  request,
}) => {
  const created = await request.post(`${API_BASE}/todos`, {
    headers: { Authorization: `Bearer ${user.token}` },
    // A few days ahead of the page's today: inside the feed's window at any date.
    data: { title: "写季度计划", taskDate: pageDay(3) },
  });
  expect(created.ok()).toBe(true);

  await page.goto("/settings?section=about");
  const panel = page.getByTestId("settings-calendar-feed");
  await expect(panel.getByTestId("feed-status")).toHaveText("未启用");
  await panel.getByTestId("feed-create").click();
  const address = panel.getByTestId("feed-url");
  await expect(address).toHaveValue(/\/calendar\/vcal_[0-9a-f]+\.ics$/);
  const url = await address.inputValue();
  expect(url.startsWith(SERVICE_ORIGIN)).toBe(true);
  await panel.scrollIntoViewIfNeeded();
  await page.screenshot({ path: `${SHOTS}/settings-calendar-feed-light.png` });

  const feed = await request.get(url);
  expect(feed.status()).toBe(200);
  expect(feed.headers()["content-type"]).toContain("text/calendar");
  expect(await feed.text()).toContain("SUMMARY:写季度计划");

  // The address is not kept anywhere the page could show it again.
  await page.reload();
  await expect(panel.getByTestId("feed-status")).toContainText("已启用");
  await expect(panel.getByTestId("feed-url")).toHaveCount(0);

  await panel.getByTestId("feed-revoke").click();
  await expect(page.getByTestId("choice-message")).toContainText("不再更新");
  await page.getByTestId("choice-confirm").click();
  await expect(panel.getByTestId("feed-status")).toHaveText("未启用");
  expect((await request.get(url)).status()).toBe(404);
});

test("the whole account is exported from the settings and imported into another account after a preview", async ({
  signedInPage: page,
  signedInUser: user,
  request,
  browser,
}) => {
  for (const [content, start, end] of [
    [
      "读完《额尔古纳河右岸》",
      "2026-02-10T01:00:00.000Z",
      "2026-02-10T02:30:00.000Z",
    ],
    ["晨跑", "2026-02-11T22:00:00.000Z", "2026-02-11T22:45:00.000Z"],
  ]) {
    const created = await request.post(`${API_BASE}/records`, {
      headers: { Authorization: `Bearer ${user.token}` },
      data: { content, startTime: start, endTime: end, tags: ["生活"] },
    });
    expect(created.ok()).toBe(true);
  }
  await page.goto("/settings?section=about");
  const panel = page.getByTestId("settings-archive");
  const [download] = await Promise.all([
    page.waitForEvent("download"),
    panel.getByTestId("archive-export").click(),
  ]);
  expect(download.suggestedFilename()).toMatch(
    /^velmoria-archive-\d{4}-\d{2}-\d{2}\.zip$/,
  );
  const file = await download.path();

  // A second person takes the file in: first a preview, then the import.
  const other = await registerUser(request, "搬家的人");
  const context = await browser.newContext({
    locale: "zh-CN",
    timezoneId: "Asia/Shanghai",
  });
  const second = await context.newPage();
  await seedSession(second, other);
  await second.goto("/settings?section=about");
  const target = second.getByTestId("settings-archive");
  await target.getByTestId("archive-file").setInputFiles(file);
  const preview = target.getByTestId("archive-preview");
  await expect(preview).toContainText("将新增");
  await expect(preview).toContainText("时间记录：2");
  await target.screenshot({
    path: `${SHOTS}/settings-archive-preview-light.png`,
  });
  await target.getByTestId("archive-confirm").click();
  await expect(target.getByTestId("archive-done")).toContainText("已导入");
  const listed = await request.get(
    `${API_BASE}/records?startDate=2026-02-10&endDate=2026-02-12`,
    {
      headers: { Authorization: `Bearer ${other.token}` },
    },
  );
  const contents = ((await listed.json()).data.records as { content: string }[])
    .map((r) => r.content)
    .sort();
  expect(contents).toEqual(["晨跑", "读完《额尔古纳河右岸》"].sort());

  // The same file again adds nothing.
  await target.getByTestId("archive-file").setInputFiles(file);
  await expect(target.getByTestId("archive-preview")).toContainText(
    "没有可新增的",
  );
  await expect(target.getByTestId("archive-confirm")).toBeDisabled();
  await context.close();
});

test("another tracker's export is previewed with its repeats marked and imported as records", async ({
  signedInPage: page,
  signedInUser: user,
  request,
}) => {
  await page.goto("/settings?section=about");
  const panel = page.getByTestId("settings-tracker-import");
  await panel.getByTestId("tracker-zone").selectOption("Asia/Shanghai");
  await panel
    .getByTestId("tracker-file")
    .setInputFiles("../client/ownData/imports/samples/toggl.csv");
  await expect(panel.getByTestId("tracker-review")).toContainText(
    "Toggl Track 明细导出",
  );
  await expect(panel.getByTestId("tracker-counts")).toContainText(
    "将导入 2 条",
  );
  await expect(panel.getByTestId("tracker-counts")).toContainText("1 条重复");
  await expect(panel.getByTestId("tracker-row").nth(1)).toContainText(
    "与第 2 行重复",
  );
  await panel.scrollIntoViewIfNeeded();
  await panel.screenshot({
    path: `${SHOTS}/settings-tracker-import-light.png`,
  });
  await panel.getByTestId("tracker-save").click();
  await expect(panel.getByTestId("tracker-done")).toHaveText("已导入 2 条记录");

  const listed = await request.get(
    `${API_BASE}/records?startDate=2027-01-04&endDate=2027-01-05`,
    { headers: { Authorization: `Bearer ${user.token}` } },
  );
  const records = (await listed.json()).data.records as {
    content: string;
    startTime: string;
    tags: string[];
  }[];
  expect(records.map((r) => [r.content, r.startTime, r.tags]).sort()).toEqual(
    [
      [
        "写第三章, 初稿",
        "2027-01-04T01:00:00.000Z",
        ["写作", "深度工作", "上午"],
      ],
      ["跨夜阅读", "2027-01-04T15:30:00.000Z", []],
    ].sort(),
  );
});

test("the data panels in the dark theme", async ({ signedInPage: page }) => {
  await page.addInitScript(() => {
    localStorage.setItem("corvalesse-theme-intro-20261015", "done");
    localStorage.setItem("corvalesse-theme", "night");
  });
  await page.goto("/settings?section=about");
  await expect(page.locator("html")).toHaveAttribute("data-theme", "night");
  const feed = page.getByTestId("settings-calendar-feed");
  await expect(feed.getByTestId("feed-status")).toHaveText("未启用");
  for (const [id, name] of [
    ["settings-archive", "archive"],
    ["settings-backups", "backups"],
    ["settings-calendar-feed", "calendar-feed"],
  ] as const) {
    await page
      .getByTestId(id)
      .screenshot({ path: `${SHOTS}/settings-${name}-dark.png` });
  }
});

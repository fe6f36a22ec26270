import type { Page } from "@playwright/test";
import { API_BASE } from "./environment";
import { expect, registerUser, seedSession, test, type TestUser } from "./fixtures";

// The page's clock starts at 12:00 on Thursday 2026-11-05 in Shanghai, so "今天" is that day.
const NOW = new Date("2026-11-05T04:00:00Z");
const SHOTS = "../test-results/screenshots";

async function openAssistant(page: Page, user: TestUser, path = "/todo") {
  await seedSession(page, user);
  // A running clock: Vue drops a bubbling event whose time stamp is not after its listener was
  // attached, which a clock standing still would make every time.
  await page.clock.install({ time: NOW });
  await page.goto(path);
  await page.getByTestId("assistant-button").click();
  await expect(page.getByTestId("assistant-panel")).toBeVisible();
  await expect(page.getByTestId("assistant-input")).toBeFocused();
}

async function say(page: Page, text: string) {
  await page.getByTestId("assistant-input").fill(text);
  await page.getByTestId("assistant-input").press("Enter");
}

const lastCards = (page: Page) => page.getByTestId("assistant-cards").last().getByTestId("assistant-card");
const lastBubble = (page: Page) => page.getByTestId("assistant-bubble-assistant").last();

async function putProfile(user: TestUser, settings: Record<string, unknown>, request: import("@playwright/test").APIRequestContext) {
  const reply = await request.put(`${API_BASE}/auth/profile`, {
    data: { settings },
    headers: { Authorization: `Bearer ${user.token}` },
  });
  expect(reply.ok()).toBe(true);
}

test("each example group gives the cards a person expects, and confirmed cards are saved", async ({ page, request }) => {
  test.setTimeout(60_000);
  const user = await registerUser(request);
  await openAssistant(page, user);
  await expect(page.getByTestId("assistant-examples")).toContainText("记已经做过的（进时间线）");

  const cases = [
    { text: "上午写了2小时方案", type: "record", title: "写方案", fields: {}, problem: "这句话没有时间信息，无法记为时间记录" },
    {
      text: "昨天晚上8点复习了一个半小时",
      type: "record",
      title: "复习",
      fields: { start: "2026-11-04 20:00", end: "2026-11-04 21:30" },
      saved: "✅ 已记录到时间记录",
    },
    { text: "明天下午3点开会", type: "todo", title: "开会", fields: { date: "2026-11-06", time: "15:00" }, saved: "✅ 已记录到待办" },
    {
      text: "今晚11点半打游戏，大概两个小时",
      type: "todo",
      title: "打游戏",
      fields: { start: "2026-11-05 23:30", end: "2026-11-06 01:30" },
      ambiguous: true,
    },
    { text: "记个想法：做个周报自动生成功能", type: "inbox", title: "做个周报自动生成功能", fields: {}, saved: "✅ 已记录到收集箱" },
  ];
  for (const c of cases) {
    // The example buttons fill the input, caret at the end.
    await page.getByRole("button", { name: c.text, exact: true }).click();
    await expect(page.getByTestId("assistant-input")).toHaveValue(c.text);
    await page.getByTestId("assistant-input").press("Enter");
    const card = lastCards(page);
    await expect(card).toHaveCount(1);
    await expect(card).toHaveAttribute("data-type", c.type);
    await expect(card.getByTestId("assistant-card-title")).toHaveText(c.title);
    for (const [label, value] of Object.entries(c.fields))
      await expect(card.getByTestId(`assistant-field-${label}`)).toHaveText(value);
    await expect(card.getByTestId("assistant-as-todo")).toHaveCount(c.ambiguous ? 1 : 0);
    if (c.problem) {
      await expect(card.getByTestId("assistant-card-problem")).toHaveText(c.problem);
      await expect(card.getByTestId("assistant-card-confirm")).toBeDisabled();
    }
    if (c.saved) {
      await card.getByTestId("assistant-card-confirm").click();
      await expect(card.getByTestId("assistant-card-status")).toHaveText("已记录");
      await expect(lastBubble(page)).toHaveText(c.saved);
    }
  }

  const auth = { Authorization: `Bearer ${user.token}` };
  const records = await (await request.get(`${API_BASE}/records?limit=10`, { headers: auth })).json();
  expect(records.data.records.map((r: { content: string; startTime: string }) => [r.content, r.startTime])).toEqual([
    ["复习", "2026-11-04T12:00:00.000Z"],
  ]);
  const todos = await (await request.get(`${API_BASE}/todos`, { headers: auth })).json();
  const titles = (todos.data as { title: string; taskDate: string | null }[]).map((t) => [t.title, t.taskDate]).sort();
  expect(titles).toEqual([
    ["做个周报自动生成功能", null],
    ["开会", "2026-11-06"],
  ]);
});

test("the example of several things: confirm all saves the todo and reports the records without times", async ({
  page,
  request,
}) => {
  const user = await registerUser(request);
  await openAssistant(page, user);
  await page.getByRole("button", { name: /^今天上午开了两小时会/ }).click();
  await page.getByTestId("assistant-input").press("Enter");
  const cards = lastCards(page);
  await expect(cards).toHaveCount(3);
  await expect(cards.getByTestId("assistant-card-title")).toHaveText(["开会", "去健身房练", "复习"]);
  await expect(cards.nth(1).getByTestId("assistant-field-start")).toHaveText("2026-11-05 15:00");
  await expect(cards.nth(1).getByTestId("assistant-field-end")).toHaveText("2026-11-05 16:00");
  await expect(page.getByTestId("assistant-bulk")).toContainText("共 3 条，待确认 3 条");
  await page.screenshot({ path: `${SHOTS}/assistant-cards-light.png` });

  await page.getByTestId("assistant-confirm-all").click();
  await expect(lastBubble(page)).toHaveText("已记录 1 条，2 条因缺少时间未记录，可改成待办或补充时间后重试");
  await expect(cards.getByTestId("assistant-card-status")).toHaveText(["已记录"]);
  // The todo board of this page reloads on the assistant's change signal.
  await expect(page.getByText("去健身房练").first()).toBeVisible();
});

test("a new three-level tag is added with its missing ancestors in one profile save before the record", async ({
  page,
  request,
}) => {
  const user = await registerUser(request);
  await putProfile(user, { customTags: ["工作"] }, request);
  const order: string[] = [];
  page.on("request", (r) => {
    const url = new URL(r.url());
    if (r.method() === "PUT" && url.pathname.endsWith("/auth/profile")) order.push(`profile ${r.postData()}`);
    if (r.method() === "POST" && url.pathname.endsWith("/api/records")) order.push("record");
  });
  await openAssistant(page, user);
  await say(page, "昨天晚上8点到9点写代码 #工作/项目A/开发");
  const card = lastCards(page);
  await expect(card.getByTestId("assistant-chip")).toHaveText("#工作/项目A/开发新");
  await expect(card.getByTestId("assistant-chip")).toHaveAttribute("aria-pressed", "true");
  await card.getByTestId("assistant-card-confirm").click();
  await expect(lastBubble(page)).toHaveText("✅ 已记录到时间记录");
  expect(order).toHaveLength(2);
  expect(order[1]).toBe("record");
  expect(JSON.parse(order[0].slice("profile ".length))).toEqual({
    settings: { customTags: ["工作", "工作/项目A", "工作/项目A/开发"] },
  });
});

test("a 504 shows the time-out text with 重试, which resends without a new user bubble", async ({ page, request }) => {
  const user = await registerUser(request);
  let calls = 0;
  await page.route("**/api/ai/assistant/parse", async (route) => {
    calls += 1;
    if (calls === 1) await route.fulfill({ status: 504, contentType: "application/json", body: "{}" });
    else await route.continue();
  });
  await openAssistant(page, user);
  await say(page, "明天下午3点开会");
  await expect(lastBubble(page)).toContainText("AI 这次没能在限时内答完（内容较长或时间换算较复杂），点重试通常就好了。");
  await page.getByTestId("assistant-retry").click();
  await expect(lastCards(page)).toHaveCount(1);
  expect(calls).toBe(2);
  await expect(page.getByTestId("assistant-bubble-user")).toHaveCount(1);
});

test("switching the assistant off in the settings closes the panel and hides the button at once", async ({
  page,
  request,
}) => {
  const user = await registerUser(request);
  await openAssistant(page, user, "/settings?section=ai");
  await page.getByTestId("assistant-enabled").uncheck();
  await expect(page.getByTestId("assistant-panel")).toHaveCount(0);
  await expect(page.getByTestId("assistant-button")).toHaveCount(0);
  await page.getByTestId("assistant-enabled").check();
  await expect(page.getByTestId("assistant-button")).toBeVisible();
});

test("the microphone stays disabled in a browser whose agent names Edge", async ({ browser, request }) => {
  const user = await registerUser(request);
  const context = await browser.newContext({
    userAgent: "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0 Safari/537.36 Edg/120.0",
    locale: "zh-CN",
    timezoneId: "Asia/Shanghai",
  });
  const page = await context.newPage();
  await openAssistant(page, user);
  await expect(page.getByTestId("assistant-mic")).toBeDisabled();
  await expect(page.getByTestId("assistant-mic")).toHaveAttribute("title", "语音输入仅支持 Chrome 浏览器");
  await context.close();
});

test("the assistant panel with cards in the dark theme", async ({ page, request }) => {
  const user = await registerUser(request);
  await page.addInitScript(() => {
    localStorage.setItem("corvalesse-theme-intro-20261015", "done");
    localStorage.setItem("corvalesse-theme", "night");
  });
  await openAssistant(page, user);
  await say(page, "今天上午开了两小时会，下午三点要去健身房练一小时，昨晚还复习了一个半小时");
  await expect(lastCards(page)).toHaveCount(3);
  await page.screenshot({ path: `${SHOTS}/assistant-cards-dark.png` });
});

test("Ctrl+Enter breaks the line, Enter sends, Escape closes and gives the focus back", async ({ page, request }) => {
  const user = await registerUser(request);
  await openAssistant(page, user);
  const field = page.getByTestId("assistant-input");
  await field.fill("明天下午3点开会");
  await field.press("Control+Enter");
  await field.pressSequentially("记得带电脑");
  await expect(field).toHaveValue("明天下午3点开会\n记得带电脑");
  await expect(page.getByTestId("assistant-bubble-user")).toHaveCount(0);
  await field.press("Enter");
  await expect(page.getByTestId("assistant-bubble-user")).toHaveText("明天下午3点开会\n记得带电脑");
  await expect(lastCards(page)).toHaveCount(2);
  await field.press("Escape");
  await expect(page.getByTestId("assistant-panel")).toHaveCount(0);
  await expect(page.getByTestId("assistant-button")).toBeFocused();
});

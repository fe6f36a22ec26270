import type { APIRequestContext, Page } from "@playwright/test";
import { deflateSync } from "node:zlib";
import { API_BASE } from "./environment";
import {
  expect,
  registerUser,
  seedSession,
  test,
  type TestUser,
} from "./fixtures";

// The daily review editor against the real service: writing, reloading, templates, two windows
// on one day, and hostile HTML written past the client.
const SHOTS = "../test-results/screenshots";

// Registration, uploads and a 2.5 s autosave pause add up on a busy machine.
test.describe.configure({ timeout: 90_000 });

function todayLocal(): string {
  return new Intl.DateTimeFormat("en-CA", { timeZone: "Asia/Shanghai" }).format(
    new Date(),
  );
}

/** A small real PNG, so the picture decodes in the page. */
function png(): Buffer {
  const width = 40;
  const height = 24;
  const table = Array.from({ length: 256 }, (_, n) => {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    return c >>> 0;
  });
  const crc = (bytes: Buffer) => {
    let c = 0xffffffff;
    for (const b of bytes) c = table[(c ^ b) & 0xff] ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
  };
  const chunk = (type: string, data: Buffer) => {
    const out = Buffer.alloc(12 + data.length);
    out.writeUInt32BE(data.length, 0);
    out.write(type, 4, "ascii");
    data.copy(out, 8);
    out.writeUInt32BE(crc(out.subarray(4, 8 + data.length)), 8 + data.length);
    return out;
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([8, 2, 0, 0, 0], 8);
  const rows = Buffer.alloc((width * 3 + 1) * height, 0x80);
  for (let y = 0; y < height; y++) rows[y * (width * 3 + 1)] = 0;
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk("IHDR", header),
    chunk("IDAT", deflateSync(rows)),
    chunk("IEND", Buffer.alloc(0)),
  ]);
}

async function openDiary(
  page: Page,
  user: TestUser,
  date: string,
  theme = "liquid",
) {
  await seedSession(page, user);
  await page.addInitScript(
    ([key]) => {
      localStorage.setItem("corvalesse-theme-intro-20261015", "done");
      localStorage.setItem("corvalesse-theme", key);
    },
    [theme] as const,
  );
  await page.goto(`/diary?date=${date}`);
}

async function api(
  request: APIRequestContext,
  user: TestUser,
  method: "get" | "put",
  path: string,
  data?: unknown,
) {
  const response = await request.fetch(`${API_BASE}${path}`, {
    method,
    data,
    headers: { Authorization: `Bearer ${user.token}` },
  });
  return {
    status: response.status(),
    body: (await response.json()) as { data?: { content: string } },
  };
}

test("today's review with a heading, a list, bold text and a picture survives a reload; a template goes in", async ({
  page,
  request,
}) => {
  const user = await registerUser(request, "林小舟");
  await openDiary(page, user, todayLocal());
  await page.getByRole("button", { name: "开始写复盘" }).click();
  const editor = page.locator(".editing-area .ProseMirror");
  await expect(editor).toBeFocused();

  await page.getByRole("button", { name: "标题", exact: true }).click();
  await editor.pressSequentially("今天的收获");
  await editor.press("Enter");
  await page.getByRole("button", { name: "无序列表" }).click();
  await editor.pressSequentially("读完一章");
  await editor.press("Enter");
  await editor.press("Enter");
  await editor.pressSequentially("最重要的是 坚持");
  // With the caret at the end of a word, bold takes the whole word.
  await page.getByRole("button", { name: "加粗" }).click();
  await editor.press("End");
  await page.locator('.diary-editor-page input[type="file"]').setInputFiles({
    name: "sunset.png",
    mimeType: "image/png",
    buffer: png(),
  });
  await expect(page.getByText("图片上传成功！")).toBeVisible();
  await expect(editor.locator("img")).toHaveCount(1);
  await expect(page.getByText("字数：")).toContainText("字数：");
  await page.screenshot({ path: `${SHOTS}/diary-editor-light.png` });
  await page.getByRole("button", { name: "保存", exact: true }).click();

  const reading = page.getByTestId("review-reading");
  const check = async () => {
    await expect(reading.locator("h4")).toHaveText("今天的收获");
    await expect(reading.locator("ul li")).toHaveText("读完一章");
    await expect(reading.locator("strong")).toHaveText("坚持");
    const picture = reading.locator("img");
    await expect(picture).toHaveCount(1);
    await expect
      .poll(() => picture.evaluate((img: HTMLImageElement) => img.naturalWidth))
      .toBe(40);
  };
  await check();
  await page.reload();
  await check();

  await page.getByRole("button", { name: "编辑", exact: true }).click();
  await page.getByRole("button", { name: "模板", exact: true }).click();
  const panel = page.getByRole("dialog", { name: "选择模板" });
  await panel.getByRole("button", { name: "总结今日" }).click();
  await expect(panel).toBeHidden();
  await expect(editor.locator("h4", { hasText: "明日计划" })).toBeVisible();
  await page.getByRole("button", { name: "保存", exact: true }).click();
  await expect(reading.locator("h4")).toHaveText([
    "今天的收获",
    "今日成就",
    "今日反思",
    "明日计划",
  ]);
  await page.screenshot({ path: `${SHOTS}/diary-reading-light.png` });
});

test("two windows editing one day: the later save is refused, the text is kept and both can be kept", async ({
  browser,
  request,
}) => {
  const user = await registerUser(request, "两个窗口");
  const day = "2026-05-04";
  const context = await browser.newContext();
  const first = await context.newPage();
  const second = await context.newPage();
  await openDiary(first, user, day);
  await openDiary(second, user, day, "night");
  for (const page of [first, second]) {
    await page.bringToFront();
    await page.getByRole("button", { name: /点击添加/ }).click();
  }
  await first.bringToFront();

  await first
    .locator(".editing-area .ProseMirror")
    .pressSequentially("来自第一个窗口");
  await first.getByRole("button", { name: "保存", exact: true }).click();
  await expect(first.getByTestId("review-reading")).toHaveText(
    "来自第一个窗口",
  );

  // The second window opened the day empty; its autosave meets the first window's save.
  await second.bringToFront();
  await second
    .locator(".editing-area .ProseMirror")
    .pressSequentially("来自第二个窗口");
  const conflict = second.getByRole("alert");
  await expect(conflict).toContainText("这篇复盘已在其他窗口更新");
  await expect(second.locator(".editing-area .ProseMirror")).toHaveText(
    "来自第二个窗口",
  );
  expect(
    (await api(request, user, "get", `/daily-reviews/${day}`)).body.data
      ?.content,
  ).toBe("<p>来自第一个窗口</p>");
  await second.screenshot({ path: `${SHOTS}/diary-conflict-dark.png` });

  await conflict.getByRole("button", { name: "保留两份" }).click();
  await expect(second.getByTestId("autosave-note")).toContainText("已自动保存");
  const stored =
    (await api(request, user, "get", `/daily-reviews/${day}`)).body.data
      ?.content ?? "";
  expect(stored).toContain("来自第一个窗口");
  expect(stored).toContain("来自第二个窗口");
  await first.bringToFront();
  await first.reload();
  await expect(first.getByTestId("review-reading")).toContainText(
    "来自第一个窗口",
  );
  await expect(first.getByTestId("review-reading")).toContainText(
    "来自第二个窗口",
  );
  await context.close();
});

test("hostile HTML written straight to the service comes back clean and shows harmless", async ({
  page,
  request,
}) => {
  const user = await registerUser(request, "安全");
  const day = "2026-05-05";
  const hostile =
    "<p>正文<script>window.__pwned = 1</script></p>" +
    '<img src="x" onerror="window.__pwned = 2">' +
    '<p onclick="window.__pwned = 3" onmouseover="window.__pwned = 3">悬停</p>' +
    '<a href="javascript:window.__pwned = 4">链接</a>' +
    '<a href="jav&#x09;ascript:window.__pwned = 5">链接二</a>' +
    '<iframe srcdoc="<script>parent.__pwned = 6</script>"></iframe>' +
    '<svg><animate onbegin="window.__pwned = 7" attributeName="x"></animate><script>window.__pwned = 8</script></svg>' +
    "<p>&lt;script&gt;不是脚本&lt;/script&gt;</p>" +
    // Everything after this unclosed style inside MathML is style text to a parser.
    '<math><mtext><table><mglyph><style><img src=x onerror="window.__pwned = 9">';
  const saved = await api(request, user, "put", `/daily-reviews/${day}`, {
    content: hostile,
  });
  expect(saved.status).toBe(200);
  const clean = saved.body.data?.content ?? "";
  for (const danger of [
    "<script",
    "onerror",
    "onclick",
    "onmouseover",
    "javascript",
    "ascript:",
    "srcdoc",
    "<iframe",
    "<svg",
    "<math",
    "onbegin",
  ]) {
    expect(clean, danger).not.toContain(danger);
  }

  page.on("dialog", (dialog) => void dialog.dismiss());
  await openDiary(page, user, day);
  const reading = page.getByTestId("review-reading");
  await expect(reading).toContainText("正文", { timeout: 15_000 });
  await expect(reading).toContainText("<script>不是脚本</script>");
  await reading.getByText("悬停").hover();
  await reading.getByText("链接", { exact: true }).click();
  await page.getByRole("button", { name: "编辑", exact: true }).click();
  await expect(page.locator(".editing-area .ProseMirror")).toContainText(
    "正文",
  );
  expect(
    await page.evaluate(() => (window as { __pwned?: number }).__pwned),
  ).toBeUndefined();
  await expect(
    page.locator("script:not([src]):not([type])", { hasText: "__pwned" }),
  ).toHaveCount(0);
  await expect(
    page.locator(".daily-review iframe, .daily-review svg, .daily-review math"),
  ).toHaveCount(0);
});

// Words typed a second before the editor is left, by each way out: the page's clock stands still,
// so the quiet autosave of a few seconds can never be what stores them.
const WAYS_OUT: {
  name: string;
  leave: (page: Page) => Promise<void>;
}[] = [
  {
    name: "the previous-day button",
    leave: async (page) => {
      await page.getByRole("button", { name: "前一天" }).click();
      await expect(page).toHaveURL(/date=2026-05-05/);
    },
  },
  {
    name: "a sidebar link",
    leave: async (page) => {
      await page
        .getByTestId("sidebar")
        .getByRole("link", { name: "标签管理" })
        .click();
      await expect(page).toHaveURL(/\/tags/);
    },
  },
  { name: "a reload", leave: (page) => page.reload().then(() => undefined) },
];

for (const way of WAYS_OUT) {
  test(`text typed one second before leaving by ${way.name} is stored`, async ({
    page,
    request,
  }) => {
    const user = await registerUser(request, "最后一句");
    const day = "2026-05-06";
    await page.clock.install({ time: new Date("2026-05-08T11:00:00+08:00") });
    await openDiary(page, user, day);
    await page.clock.pauseAt(new Date("2026-05-08T12:00:00+08:00"));
    await page.getByRole("button", { name: /点击添加/ }).click();
    const editor = page.locator(".editing-area .ProseMirror");
    await editor.pressSequentially("临走前写下的话");
    await page.clock.runFor(1000);
    await way.leave(page);
    await expect
      .poll(
        async () =>
          (await api(request, user, "get", `/daily-reviews/${day}`)).body.data
            ?.content,
      )
      .toBe("<p>临走前写下的话</p>");
  });
}

test("the review written in Markdown is stored as HTML and comes back to rich text whole", async ({
  page,
  request,
}) => {
  const user = await registerUser(request, "写标记");
  const day = "2026-05-07";
  await openDiary(page, user, day);
  await page.getByRole("button", { name: /点击添加/ }).click();
  const editor = page.locator(".editing-area .ProseMirror");
  await editor.pressSequentially("开头一句");
  await page
    .getByRole("button", { name: "Markdown 模式", exact: true })
    .click();
  await expect(
    page.getByText("Markdown 模式：支持 **加粗** _斜体_ # 标题 - 列表等语法"),
  ).toBeVisible();
  const source = page.getByTestId("review-markdown");
  await expect(source).toBeFocused();
  await expect(source).toHaveValue("开头一句");
  await source.press("End");
  await source.pressSequentially("\n\n## 晚上\n\n- **读书**\n- 跑步");
  await expect(page.locator(".markdown-preview h2")).toHaveText("晚上");
  await page.screenshot({ path: `${SHOTS}/diary-markdown-light.png` });
  await page.getByRole("button", { name: "富文本模式", exact: true }).click();
  await expect(editor.locator("h2")).toHaveText("晚上");
  await expect(editor.locator("li strong")).toHaveText("读书");
  await page
    .getByRole("button", { name: "Markdown 模式", exact: true })
    .click();
  await source.press("Control+s");
  await expect(page.getByTestId("review-reading").locator("h2")).toHaveText(
    "晚上",
  );
  const stored =
    (await api(request, user, "get", `/daily-reviews/${day}`)).body.data
      ?.content ?? "";
  expect(stored).toContain("<h2>晚上</h2>");
  expect(stored).toContain("<strong>读书</strong>");
});

test("after taking the newer version in, Ctrl+S saves without a click in the editor", async ({
  browser,
  request,
}) => {
  const user = await registerUser(request, "载入最新");
  const day = "2026-05-08";
  const context = await browser.newContext();
  const mine = await context.newPage();
  await openDiary(mine, user, day);
  await mine.getByRole("button", { name: /点击添加/ }).click();
  await api(request, user, "put", `/daily-reviews/${day}`, {
    content: "<p>另一处写的</p>",
  });
  await mine.locator(".editing-area .ProseMirror").pressSequentially("我写的");
  const conflict = mine.getByRole("alert");
  await expect(conflict).toContainText("这篇复盘已在其他窗口更新");
  mine.once("dialog", (dialog) => dialog.accept());
  await conflict.getByRole("button", { name: "载入最新内容" }).click();
  await expect(mine.locator(".editing-area .ProseMirror")).toBeFocused();
  await mine.keyboard.type("，再补一句");
  await mine.keyboard.press("Control+s");
  await expect(mine.getByTestId("review-reading")).toHaveText(
    "另一处写的，再补一句",
  );
  await context.close();
});

import { execFile } from "node:child_process";
import { mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { promisify } from "node:util";
import type { APIRequestContext, Download, Page } from "@playwright/test";
import { contrastOf } from "./contrast";
import { resolve } from "node:path";
import { API_BASE, CLIENT_DIR } from "./environment";
import { expect, test, type TestUser } from "./fixtures";

// Exports from the real pages against the real service: the files are downloaded and opened by
// other programs (poppler, unzip), not by the code that wrote them.
const SHOTS = "../test-results/screenshots";
const run = promisify(execFile);

// "Today" of the page is Wednesday 6 May 2026 in Asia/Shanghai; the week began on Monday 4 May.
const NOW = new Date("2026-05-06T10:00:00+08:00");

test.describe.configure({ timeout: 120_000 });

let dir = "";
test.beforeAll(async () => {
  dir = await mkdtemp(join(tmpdir(), "velmoria-e2e-export-"));
});
test.afterAll(async () => {
  await rm(dir, { recursive: true, force: true });
});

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

async function seed(api: APIRequestContext, user: TestUser) {
  await call(api, user, "POST", "/records/batch", [
    {
      startTime: "2026-05-04T09:00:00+08:00",
      endTime: "2026-05-04T10:30:00+08:00",
      content: "读书 <b>第二章</b>",
      tags: ["学习"],
    },
    {
      startTime: "2026-05-05T14:00:00+08:00",
      endTime: "2026-05-05T15:00:00+08:00",
      content: "写周报",
      tags: ["工作"],
    },
    {
      startTime: "2026-04-20T08:00:00+08:00",
      endTime: "2026-04-20T09:00:00+08:00",
      content: "上周以前的晨跑",
      tags: [],
    },
  ]);
  await call(api, user, "PUT", "/daily-reviews/2026-05-03", {
    content: "<p>整理书架，读完一本小说。</p>",
  });
  await call(api, user, "PUT", "/daily-reviews/2026-05-05", {
    content: "<p>和家人一起包饺子。</p>",
  });
  await call(api, user, "PUT", "/daily-reviews/2026-04-12", {
    content: "<p>四月的一天，去公园放风筝。</p>",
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

async function saved(download: Download, name: string): Promise<string> {
  const path = join(dir, name);
  await download.saveAs(path);
  return path;
}

const squash = (text: string) => text.replace(/\s+/g, "");

test("the diary archive exports this month as an imprint PDF holding its days newest first", async ({
  signedInPage: page,
  signedInUser: user,
  request,
}) => {
  await seed(request, user);
  await open(page, "/diary?tab=archive");
  await expect(page.getByTestId("diary-export-period")).toBeVisible();
  await page.getByTestId("diary-export-period").locator("summary").click();
  const waiting = page.waitForEvent("download");
  await page.getByTestId("diary-export-month-pdf").click();
  const download = await waiting;
  expect(download.suggestedFilename()).toBe("印记_本月.pdf");
  const path = await saved(download, "month.pdf");
  await expect(
    page
      .getByText("本月 2篇批量导出成功！已生成ZIP文件")
      .or(page.getByText("PDF文件导出成功！")),
  ).toBeVisible();

  const { stdout } = await run("pdftotext", ["-enc", "UTF-8", path, "-"]);
  const text = squash(stdout);
  expect(text).toContain("我的印记");
  expect(text).toContain("2篇生命切片");
  expect(text.indexOf("团圆")).toBeGreaterThan(0);
  expect(text.indexOf("团圆")).toBeLessThan(text.indexOf("整理书架"));
  expect(text).toContain("和家人一起包饺子");
  expect(text).not.toContain("放风筝");
  const { stdout: info } = await run("pdfinfo", [path]);
  expect(info).toMatch(/Pages:\s+3/);
  await run("pdftoppm", [
    "-r",
    "40",
    "-png",
    "-f",
    "2",
    "-l",
    "2",
    path,
    join(dir, "month-page"),
  ]);

  // One day as a picture card: 1080 pixels wide, at least 9:16.
  await page.goto(
    "/diary?tab=archive&imprint=read&layout=list&date=2026-05-05",
  );
  const reader = page.getByTestId("archive-reader");
  await expect(reader).toContainText("包饺子");
  // The entry alone as Markdown, named by its day.
  await reader.locator("summary", { hasText: "导出" }).click();
  const mdWaiting = page.waitForEvent("download");
  await reader.getByRole("button", { name: "Markdown", exact: true }).click();
  const md = await mdWaiting;
  expect(md.suggestedFilename()).toBe("印记_2026-05-05.md");
  await expect(page.getByText("Markdown文件导出成功！")).toBeVisible();
  const { stdout: mdText } = await run("cat", [await saved(md, "entry.md")]);
  expect(mdText.split("\n")[0]).toBe("# 团圆");
  expect(mdText).toContain("和家人一起包饺子。");
  await reader.getByRole("button", { name: "导图", exact: true }).click();
  const card = page.getByTestId("diary-card");
  await expect(card).toContainText("预览（手机版 9:16，长图自动延伸）");
  await card.getByTestId("diary-card-theme-paper").click();
  // The backgrounds are one radio group: the arrows choose among them.
  await page.keyboard.press("ArrowRight");
  await expect(card.getByTestId("diary-card-theme-aurora")).toBeFocused();
  await expect(card.getByTestId("diary-card-theme-aurora")).toHaveAttribute(
    "aria-checked",
    "true",
  );
  await page.keyboard.press("ArrowLeft");
  await expect(card.getByTestId("diary-card-theme-paper")).toBeFocused();
  await expect(card.getByRole("img")).toHaveAccessibleName(
    "预览（手机版 9:16，长图自动延伸）",
  );
  await page.screenshot({ path: `${SHOTS}/diary-card-export.png` });
  const cardWaiting = page.waitForEvent("download");
  await card.getByTestId("diary-card-download").click();
  const cardFile = await cardWaiting;
  expect(cardFile.suggestedFilename()).toBe("栗舟_20260505.png");
  const { stdout: size } = await run("identify", [
    "-format",
    "%w %h",
    await saved(cardFile, "card.png"),
  ]);
  expect(size).toBe("1080 1920");
});

test("a gallery card's picture card draws the day's text, read in full when the list held only its summary", async ({
  signedInPage: page,
  signedInUser: user,
  request,
}) => {
  await seed(request, user);
  // Older than a month before the page's today: the archive holds it as a summary.
  await call(request, user, "PUT", "/daily-reviews/2026-03-01", {
    content: "<p>三月初春，河边的柳树发芽了。</p>",
  });
  await open(page, "/diary?tab=archive");
  await page.getByRole("button", { name: "画廊", exact: true }).click();
  const actions = page
    .getByTestId("archive-gallery")
    .locator(".card-actions")
    .last();
  await actions.hover();
  await actions.getByRole("button", { name: "导图", exact: true }).click();
  const preview = page
    .getByTestId("diary-card")
    .getByTestId("diary-card-preview");
  await expect(preview).toBeVisible();
  // Pixels of the text band that differ from the background: none for an empty card.
  await expect
    .poll(() =>
      preview.evaluate((canvas: HTMLCanvasElement) => {
        const ctx = canvas.getContext("2d")!;
        const scale = canvas.width / 1080;
        const band = ctx.getImageData(
          0,
          268 * scale,
          canvas.width,
          120 * scale,
        ).data;
        const [r, g, b] = ctx.getImageData(2, 2, 1, 1).data;
        let inked = 0;
        for (let i = 0; i < band.length; i += 4)
          if (
            Math.abs(band[i] - r) +
              Math.abs(band[i + 1] - g) +
              Math.abs(band[i + 2] - b) >
            120
          )
            inked += 1;
        return inked;
      }),
    )
    .toBeGreaterThan(50);
});

test("the record list exports this week as a ZIP of one Markdown file a day, with the week's reviews", async ({
  signedInPage: page,
  signedInUser: user,
  request,
}) => {
  await seed(request, user);
  await open(page, "/app");
  await page.getByTestId("view-list").click();
  await page.getByTestId("list-period-week").click();
  await expect(
    page.getByTestId("record-list").getByTestId("list-card"),
  ).toHaveCount(2);
  await page.getByTestId("record-list").getByTestId("export-open").click();
  const dialog = page.getByTestId("export-dialog");
  await expect(dialog).toContainText("时间范围：2026-05-04 ~ 2026-05-06");
  await expect(dialog).toContainText("2 条时间记录");
  await dialog.getByText("按天打包 (ZIP)").click();
  await dialog.getByTestId("export-zip-format").selectOption("markdown");
  await page.screenshot({ path: `${SHOTS}/export-dialog-light.png` });
  // The print preview: the report written into a new window, script-free, records literal.
  const popupWaiting = page.waitForEvent("popup");
  await dialog.getByTestId("export-print").click();
  const popup = await popupWaiting;
  await expect(popup.locator("body")).toContainText("读书 <b>第二章</b>");
  await expect(popup.locator("body")).toContainText("和家人一起包饺子。");
  expect(await popup.locator("script").count()).toBe(0);
  await popup.close();
  expect(
    await contrastOf(dialog.getByText("按天打包 (ZIP)")),
  ).toBeGreaterThanOrEqual(4.5);
  const waiting = page.waitForEvent("download");
  await dialog.getByTestId("export-start").click();
  const download = await waiting;
  expect(download.suggestedFilename()).toBe(
    "2026-05-04 ~ 2026-05-06批量导出-2026_5_6.zip",
  );
  const path = await saved(download, "week.zip");
  await expect(dialog).toBeHidden();

  await run("unzip", ["-tq", path]);
  const { stdout: names } = await run("unzip", ["-Z1", path]);
  expect(names.trim().split("\n")).toEqual([
    "团圆-2026_5_5.md",
    "2026_5_4-时间记录与复盘.md",
  ]);
  const { stdout: fifth } = await run("unzip", [
    "-p",
    path,
    "团圆-2026_5_5.md",
  ]);
  expect(fifth).toContain("# 团圆");
  expect(fifth).toContain("写周报");
  expect(fifth).toContain("和家人一起包饺子。");
  const { stdout: fourth } = await run("unzip", [
    "-p",
    path,
    "2026_5_4-时间记录与复盘.md",
  ]);
  expect(fourth).toContain("**09:00 - 10:30** (90分钟)");
  expect(fourth).toContain("读书 \\<b\\>第二章\\</b\\>");
});

test("the week view's export can be cancelled while it runs and saves nothing; the dialog in the dark theme", async ({
  signedInPage: page,
  signedInUser: user,
  request,
}) => {
  await seed(request, user);
  await open(page, "/app", "night");
  await page.getByTestId("view-week").click();
  await page.getByTestId("week-view").getByTestId("export-open").click();
  const dialog = page.getByTestId("export-dialog");
  await expect(dialog).toContainText("时间范围：2026-05-03 ~ 2026-05-09");
  await page.screenshot({ path: `${SHOTS}/export-dialog-dark.png` });
  expect(await contrastOf(dialog.getByText("Markdown"))).toBeGreaterThanOrEqual(
    4.5,
  );
  let downloads = 0;
  page.on("download", () => (downloads += 1));
  // The reviews are held back until the cancel is pressed, so the run is caught in the middle.
  let release: () => void = () => {};
  const held = new Promise<void>((resolve) => (release = resolve));
  await page.route("**/daily-reviews/range/**", async (route) => {
    await held;
    await route.continue().catch(() => {});
  });
  await dialog.getByTestId("export-start").click();
  await expect(dialog.getByTestId("export-progress")).toBeVisible();
  await page.screenshot({ path: `${SHOTS}/export-progress-dark.png` });
  expect(
    await contrastOf(dialog.getByText("正在读取数据…")),
  ).toBeGreaterThanOrEqual(4.5);
  expect(
    await contrastOf(dialog.getByTestId("export-cancel")),
  ).toBeGreaterThanOrEqual(4.5);
  await dialog.getByTestId("export-cancel").click();
  release();
  await expect(dialog.getByTestId("export-start")).toBeEnabled();
  await expect(dialog.getByTestId("export-progress")).toBeHidden();
  expect(downloads).toBe(0);
});

test("the export dialog is used from the keyboard alone and gives the focus back when it closes", async ({
  signedInPage: page,
  signedInUser: user,
  request,
}) => {
  await seed(request, user);
  await open(page, "/app");
  await page.getByTestId("view-list").click();
  await page.getByTestId("list-period-week").click();
  const opener = page.getByTestId("record-list").getByTestId("export-open");
  await opener.focus();
  await page.keyboard.press("Enter");
  const dialog = page.getByTestId("export-dialog");
  await expect(dialog.getByTestId("export-format-pdf")).toBeFocused();
  await page.keyboard.press("Escape");
  await expect(dialog).toBeHidden();
  await expect(opener).toBeFocused();

  await page.keyboard.press("Enter");
  await expect(dialog.getByTestId("export-format-pdf")).toBeFocused();
  // The formats are one group of radio buttons: the arrows choose, Tab leaves the group.
  await page.keyboard.press("ArrowRight");
  await page.keyboard.press("ArrowRight");
  await expect(dialog.getByTestId("export-format-markdown")).toBeChecked();
  // Backwards from the group, the first stop, the focus wraps to the last: the export button;
  // forwards from there it comes back to the chosen format.
  await page.keyboard.press("Shift+Tab");
  await expect(dialog.getByTestId("export-start")).toBeFocused();
  await page.keyboard.press("Tab");
  await expect(dialog.getByTestId("export-format-markdown")).toBeFocused();
  await page.keyboard.press("Shift+Tab");
  const waiting = page.waitForEvent("download");
  await page.keyboard.press("Enter");
  const download = await waiting;
  expect(download.suggestedFilename()).toBe(
    "时间记录与复盘-2026-05-04 ~ 2026-05-06.md",
  );
  await expect(dialog).toBeHidden();
  await expect(opener).toBeFocused();
});

test("picked diary entries export as a ZIP of Word documents, one a day, read in full first", async ({
  signedInPage: page,
  signedInUser: user,
  request,
}) => {
  await seed(request, user);
  await open(page, "/diary?tab=archive");
  const rows = page.locator(".entry-row");
  await expect(rows).toHaveCount(3);
  await page.getByRole("button", { name: "批量导出", exact: true }).click();
  await rows.filter({ hasText: "团圆" }).click();
  await rows.filter({ hasText: "放风筝" }).click();
  await expect(page.getByText("已选 2 篇")).toBeVisible();
  const menu = page.getByTestId("diary-export-picked");
  await menu.locator("summary").click();
  const waiting = page.waitForEvent("download");
  await menu.getByRole("button", { name: "Word (.zip)" }).click();
  const download = await waiting;
  // Picked entries as a ZIP keep the exporter's name: their days and the day of the export.
  expect(download.suggestedFilename()).toBe(
    "2026-04-12 ~ 2026-05-05批量导出-2026_5_6.zip",
  );
  await expect(page.getByText("2篇批量导出成功！已生成ZIP文件")).toBeVisible();
  // Batch mode ends with the export.
  await expect(page.getByText("已选 2 篇")).toBeHidden();

  const path = await saved(download, "picked.zip");
  await run("unzip", ["-tq", path]);
  const { stdout: names } = await run("unzip", ["-Z1", path]);
  expect(names.trim().split("\n")).toEqual([
    "团圆-2026_5_5.docx",
    "2026_4_12-印记.docx",
  ]);
  await run("sh", [
    "-c",
    `unzip -p '${path}' '团圆-2026_5_5.docx' > '${join(dir, "one.docx")}'`,
  ]);
  const { stdout: body } = await run("unzip", [
    "-p",
    join(dir, "one.docx"),
    "word/document.xml",
  ]);
  expect(body).toContain("和家人一起包饺子。");
  expect(body).toContain("纪念");
});

test.describe("the export controls to the accessibility engine", () => {
  // The engine is a script put into the page, which the pages' policy rightly refuses.
  test.use({ bypassCSP: true });

  // Only the export controls: the pages around them are checked in accessibility.spec.ts.
  async function serious(page: Page, selectors: string[]): Promise<string[]> {
    await page.addScriptTag({
      path: resolve(CLIENT_DIR, "node_modules/axe-core/axe.min.js"),
    });
    return page.evaluate(async (include) => {
      type Finding = {
        id: string;
        impact: string | null;
        nodes: { target: string[] }[];
      };
      type Run = (context: {
        include: string[][];
      }) => Promise<{ violations: Finding[] }>;
      const axe = (window as unknown as { axe: { run: Run } }).axe;
      const { violations } = await axe.run({
        include: include.map((s) => [s]),
      });
      return violations
        .filter((f) => f.impact === "critical" || f.impact === "serious")
        .flatMap((f) => f.nodes.map((n) => `${f.id}: ${n.target.join(" ")}`));
    }, selectors);
  }

  for (const theme of ["liquid", "night"]) {
    test(`the record list's export dialog and the diary's export menus in ${theme}`, async ({
      signedInPage: page,
      signedInUser: user,
      request,
    }) => {
      await seed(request, user);
      await open(page, "/app", theme);
      await page.getByTestId("view-list").click();
      await page.getByTestId("record-list").getByTestId("export-open").click();
      await expect(page.getByTestId("export-dialog")).toBeVisible();
      expect(await serious(page, ["[data-testid=export-dialog]"])).toEqual([]);
      await page.goto("/diary?tab=archive");
      await page.getByRole("button", { name: "批量导出", exact: true }).click();
      await page.getByTestId("diary-export-period").locator("summary").click();
      await expect(page.getByTestId("diary-export-week-pdf")).toBeVisible();
      await page.getByTestId("diary-export-picked").locator("summary").click();
      expect(
        await serious(page, [
          "[data-testid=diary-export-period]",
          "[data-testid=diary-export-picked]",
        ]),
      ).toEqual([]);
    });
  }
});

import type { APIRequestContext } from "@playwright/test";
import { API_BASE } from "./environment";
import {
  expect,
  registerUser,
  seedSession,
  test,
  type TestUser,
} from "./fixtures";

// Pictures of the record page for a person to look at; they assert only what they show.
const SHOTS = "../test-results/screenshots";

function todayInShanghai(): string {
  return new Intl.DateTimeFormat("en-CA", { timeZone: "Asia/Shanghai" }).format(
    new Date(),
  );
}

async function saveRecords(
  api: APIRequestContext,
  user: TestUser,
  day: string,
) {
  const at = (time: string) =>
    new Date(`${day}T${time}:00+08:00`).toISOString();
  const rows = [
    ["07:30", "08:10", "晨跑", ["健康"]],
    ["09:00", "10:30", "读书", ["学习"]],
    ["10:40", "12:00", "写周报", ["工作"]],
    ["14:00", "17:30", "项目评审", ["工作"]],
  ] as const;
  const body = rows.map(([start, end, content, tags]) => ({
    startTime: at(start),
    endTime: at(end),
    content,
    tags,
    hierarchicalTags: tags.map((t) => ({ full: t, primary: t })),
    images: [],
    rating: 0,
  }));
  const response = await api.post(`${API_BASE}/records/batch`, {
    data: body,
    headers: { Authorization: `Bearer ${user.token}` },
  });
  expect(response.ok(), `records answered ${response.status()}`).toBe(true);
}

for (const [theme, label] of [
  ["liquid", "light"],
  ["night", "dark"],
] as const) {
  test(`the record page in the ${label} theme`, async ({ page, request }) => {
    const user = await registerUser(request, "林小舟");
    await saveRecords(request, user, todayInShanghai());
    await seedSession(page, user);
    await page.addInitScript(
      ([key]) => {
        localStorage.setItem("corvalesse-theme-intro-20261015", "done");
        localStorage.setItem("corvalesse-theme", key);
      },
      [theme] as const,
    );
    await page.goto("/app");
    await expect(page.locator("html")).toHaveAttribute("data-theme", theme);
    await expect(page.getByTestId("canvas-block")).toHaveCount(4);
    await page.getByTestId("capture-input").fill("18:00-19:00 晚饭 #生活");
    await expect(page.getByTestId("capture-preview")).toBeVisible();
    await page.screenshot({
      path: `${SHOTS}/record-page-${label}.png`,
      fullPage: true,
    });
  });
}

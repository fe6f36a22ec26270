import type { APIRequestContext, Page } from '@playwright/test'
import { API_BASE } from './environment'
import { expect, test, type TestUser } from './fixtures'
import { pageInstant } from './pageClock'

// The page's clock stands at a fixed morning; the use written lies on a fixed earlier day, which
// the service counts whatever its own date.
const NOW = new Date('2026-12-16T10:00:00+08:00')
const USE_DAY = '2026-12-15'
const SHOTS = '../test-results/screenshots'

async function recordUse(request: APIRequestContext, user: TestUser) {
  const reply = await request.post(`${API_BASE}/records/batch`, {
    headers: { Authorization: `Bearer ${user.token}` },
    data: [
      {
        startTime: pageInstant(USE_DAY, '09:00'),
        endTime: pageInstant(USE_DAY, '10:30'),
        content: '读书',
        tags: ['学习'],
      },
    ],
  })
  expect(reply.status()).toBe(201)
}

async function openAchievements(page: Page) {
  await page.goto('/achievement')
  await expect(page.getByRole('heading', { name: '我的成就' })).toBeVisible()
}

/** The first visit of the page, after which new seals come with their ceremony. */
async function meetGrowth(page: Page) {
  const met = page.waitForResponse((reply) => reply.url().endsWith('/growth/toggle'))
  await openAchievements(page)
  expect((await met).ok()).toBe(true)
}

const seal = (page: Page, level: number) => page.getByTestId(`growth-seal-${level}`)
const levelUp = (page: Page) => page.getByTestId('growth-level-up')

test.beforeEach(async ({ page }) => {
  await page.clock.setFixedTime(NOW)
})

test('a level-up earned by a day of use is claimed in its dialog and the new seal shows', async ({
  signedInPage: page,
  signedInUser: user,
  request,
}) => {
  await meetGrowth(page)
  await expect(page.getByTestId('growth-hero')).toContainText('Lv1 · 拾光者')
  await expect(seal(page, 1)).toHaveAttribute('data-unlocked', 'true')
  await expect(seal(page, 2)).toHaveAttribute('data-unlocked', 'false')

  await recordUse(request, user)
  await page.reload()
  const dialog = levelUp(page)
  await expect(dialog).toBeVisible()
  await expect(dialog).toContainText('LEVEL UP')
  await expect(dialog).toContainText('拾光者 → 守时人')
  await expect(dialog).toContainText('累计打卡')
  await expect(dialog.getByRole('img', { name: 'Lv2 等级印章' })).toBeVisible()
  await dialog.getByRole('button', { name: '收下这枚印章' }).click()

  await expect(dialog).toBeHidden()
  await expect(page.getByTestId('growth-hero')).toContainText('Lv2 · 守时人')
  await expect(seal(page, 2)).toHaveAttribute('data-unlocked', 'true')
  await expect(page.getByTestId('growth-seal-wall')).toContainText('已解锁 2 / 8')
  // Claimed once: it does not come back.
  await page.reload()
  await expect(seal(page, 2)).toHaveAttribute('data-unlocked', 'true')
  await expect(levelUp(page)).toBeHidden()

  // The seal's card tells when it was unlocked.
  await seal(page, 2).click()
  const card = page.getByTestId('growth-level-card')
  await expect(card).toContainText('守时人')
  await expect(card).toContainText('解锁')
  await expect(card).not.toContainText('尚未解锁')
  await card.getByRole('button', { name: '关闭' }).click()
  await expect(card).toBeHidden()
})

test('the ceremony also greets the user on the todo page, and "later" keeps it closed for the page load', async ({
  signedInPage: page,
  signedInUser: user,
  request,
}) => {
  await meetGrowth(page)
  await expect(seal(page, 1)).toHaveAttribute('data-unlocked', 'true')
  await recordUse(request, user)

  await page.goto('/todo')
  await expect(page.getByTestId('todo-view')).toBeVisible()
  const dialog = levelUp(page)
  await expect(dialog).toBeVisible()
  await dialog.getByRole('button', { name: '稍后再看' }).click()
  await expect(dialog).toBeHidden()
  // Within the same page load the achievements page, reached through the user menu, keeps it closed.
  await page.getByTestId('user-button').click()
  await page.getByTestId('user-menu').getByRole('menuitem', { name: '成就' }).click()
  await expect(page).toHaveURL(/\/achievement$/)
  await expect(page.getByTestId('growth-hero')).toBeVisible()
  await expect(dialog).toBeHidden()
  // After a reload it is offered again.
  await page.reload()
  await expect(levelUp(page)).toBeVisible()
})

test('growth switched off in the settings hides the page, and the page switches it back on', async ({
  signedInPage: page,
}) => {
  await page.goto('/settings')
  const toggle = page.getByTestId('growth-enabled')
  await expect(toggle).toBeChecked()
  await toggle.uncheck()
  await expect(toggle).not.toBeChecked()
  await expect(toggle).toBeEnabled()

  await openAchievements(page)
  const off = page.getByTestId('growth-off')
  await expect(off).toContainText('成就体系已关闭')
  await expect(off).toContainText('开启后可以看到自己的等级、印章与每日经验')
  await expect(page.getByTestId('growth-hero')).toBeHidden()
  await expect(page.getByTestId('growth-seal-wall')).toBeHidden()

  await off.getByRole('button', { name: '开启成就体系' }).click()
  await expect(page.getByTestId('growth-hero')).toBeVisible()
  await expect(off).toBeHidden()
  await page.goto('/settings')
  await expect(page.getByTestId('growth-enabled')).toBeChecked()
})

test('the dialogs are used from the keyboard: focus stays inside, Escape closes, focus comes back', async ({
  signedInPage: page,
  signedInUser: user,
  request,
}) => {
  await meetGrowth(page)
  await recordUse(request, user)
  await page.reload()
  const dialog = levelUp(page)
  await expect(dialog).toBeVisible()
  const claim = dialog.getByRole('button', { name: '收下这枚印章' })
  const later = dialog.getByRole('button', { name: '稍后再看' })
  await expect(claim).toBeFocused()
  await page.keyboard.press('Tab')
  await expect(later).toBeFocused()
  await page.keyboard.press('Tab')
  await expect(claim).toBeFocused()
  await page.keyboard.press('Shift+Tab')
  await expect(later).toBeFocused()
  // Escape puts it off like "later".
  await page.keyboard.press('Escape')
  await expect(dialog).toBeHidden()

  // A seal's card opened with Enter gives the focus back to its seal when Escape closes it.
  const wallSeal = seal(page, 1)
  await wallSeal.focus()
  await page.keyboard.press('Enter')
  const card = page.getByTestId('growth-level-card')
  await expect(card).toBeVisible()
  await expect(card).toHaveAccessibleName('拾光者')
  await expect(card.getByRole('button', { name: '关闭' })).toBeFocused()
  await page.keyboard.press('Tab')
  await expect(card.getByRole('button', { name: '关闭' })).toBeFocused()
  await page.keyboard.press('Escape')
  await expect(card).toBeHidden()
  await expect(wallSeal).toBeFocused()
  await expect(dialog).toBeHidden()
})

for (const [theme, label] of [
  ['liquid', 'light'],
  ['night', 'dark'],
] as const) {
  test(`the achievements page in the ${label} theme`, async ({
    signedInPage: page,
    signedInUser: user,
    request,
  }) => {
    await page.addInitScript(
      ([key]) => {
        localStorage.setItem('corvalesse-theme-intro-20261015', 'done')
        localStorage.setItem('corvalesse-theme', key)
      },
      [theme] as const,
    )
    await meetGrowth(page)
    await recordUse(request, user)
    await page.reload()
    await expect(levelUp(page)).toBeVisible()
    await page.screenshot({ path: `${SHOTS}/growth-level-up-${label}.png` })
    await levelUp(page).getByRole('button', { name: '收下这枚印章' }).click()
    await expect(levelUp(page)).toBeHidden()
    await expect(page.getByTestId('growth-pool')).toBeVisible()
    await page.screenshot({
      path: `${SHOTS}/growth-achievements-${label}.png`,
      fullPage: true,
    })
    await seal(page, 2).click()
    await expect(page.getByTestId('growth-level-card')).toBeVisible()
    await page.screenshot({ path: `${SHOTS}/growth-level-card-${label}.png` })
  })
}
